export type PageId =
  | "home"
  | "updates"
  | "tickets"
  | "reports"
  | "recruitment"
  | "chat"
  | "profile"
  | "settings"
  | "partner"
  | "platform-admin"
  | "register-server";

export const PARTNER_PAGES: readonly PageId[] = ["partner", "platform-admin", "register-server"];
