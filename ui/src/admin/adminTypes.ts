// The platform overview as GET /wendrel/admin answers it.

export interface AdminServer {
  slug: string;
  name: string;
  state: string;
  verifiedAt?: string | null;
  ownerName?: string | null;
}

export interface AdminRelease {
  id: string;
  slug: string;
  version: string;
  securityState: string;
  manifest: unknown;
}

export interface AdminReport {
  id: string;
  slug: string;
  reason: string;
  state: string;
}

export interface AuditEntry {
  time: unknown;
  action: string;
  target: string;
}

export interface AdminOverview {
  stats?: { servers?: number; owners?: number; votes?: number };
  servers?: AdminServer[];
  releases?: AdminRelease[];
  reports?: AdminReport[];
  audit?: AuditEntry[];
}

export const SERVER_ACTIONS: readonly { label: string; action: string }[] = [
  { label: "Suspend", action: "suspend" },
  { label: "Archive", action: "archive" },
  { label: "Restore draft", action: "restore" },
  { label: "Feature", action: "feature" },
  { label: "Unfeature", action: "unfeature" },
];

// An owner field that was never typed in sends the action alone.
export function ownerBody(username: string | undefined): { action: "owner"; username?: string } {
  return username === undefined ? { action: "owner" } : { action: "owner", username };
}

// JSON text of a manifest, two-space indented; a missing manifest reads as null.
export function manifestText(manifest: unknown): string {
  return JSON.stringify(manifest === undefined ? null : manifest, null, 2);
}

// Local date and time in the web view's default locale; a value that does not parse reads as a dash.
export function auditTime(value: unknown): string {
  const date = value instanceof Date ? value : new Date(value as string | number);
  return Number.isFinite(date.getTime()) ? date.toLocaleString() : "—";
}
