// Social links open in the system browser, and only as plain HTTPS addresses.

export const SOCIAL_KEYS = ["discord", "instagram", "youtube", "website"] as const;
export type SocialKey = (typeof SOCIAL_KEYS)[number];

export const SOCIAL_NAMES: Record<SocialKey, string> = {
  discord: "Discord",
  instagram: "Instagram",
  youtube: "YouTube",
  website: "Website",
};

// A URL that does not parse fails with the web view's own error.
export function checkedSocialUrl(text: string): string {
  const url = new URL(text);
  if (url.protocol !== "https:" || url.username !== "" || url.password !== "") throw new Error("Invalid URL");
  return url.href;
}

export function socialLinks(links: unknown): { key: SocialKey; url: string }[] {
  if (!links || typeof links !== "object") return [];
  const record = links as Record<string, unknown>;
  return SOCIAL_KEYS.filter((key) => typeof record[key] === "string" && record[key] !== "").map((key) => ({
    key,
    url: record[key] as string,
  }));
}
