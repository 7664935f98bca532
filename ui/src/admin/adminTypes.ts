// The platform overview as GET /wendrel/admin answers it, checked field by field: a list entry that is not
// a valid record is dropped, a list that is not a list is a failed load.
import { dateFormat } from "../api/formats";
import { LOCAL_DATE_TIME, parseDate } from "../shared/dates";
import { count, field, fieldOr, id, listOf, nullableField, record, text, v } from "../api/schema";

const adminServerSchema = record({
  slug: v.pipe(v.string(), v.nonEmpty()),
  name: fieldOr(v.string(), ""),
  state: fieldOr(v.string(), ""),
  verifiedAt: nullableField(text()),
  ownerName: nullableField(text()),
});

const adminReleaseSchema = record({
  id: id(),
  slug: fieldOr(v.string(), ""),
  version: fieldOr(v.string(), ""),
  securityState: fieldOr(v.string(), ""),
  manifest: field(v.unknown()),
});

const adminReportSchema = record({
  id: id(),
  slug: fieldOr(v.string(), ""),
  reason: fieldOr(v.string(), ""),
  state: fieldOr(v.string(), ""),
});

const auditEntrySchema = record({
  time: field(v.union([v.string(), count()])),
  action: fieldOr(v.string(), ""),
  target: fieldOr(v.string(), ""),
});

export const adminOverviewSchema = record({
  stats: field(record({ servers: field(count()), owners: field(count()), votes: field(count()) })),
  servers: v.optional(listOf(adminServerSchema), []),
  releases: v.optional(listOf(adminReleaseSchema), []),
  reports: v.optional(listOf(adminReportSchema), []),
  audit: v.optional(listOf(auditEntrySchema), []),
});

export type AdminServer = v.InferOutput<typeof adminServerSchema>;
export type AdminRelease = v.InferOutput<typeof adminReleaseSchema>;
export type AdminReport = v.InferOutput<typeof adminReportSchema>;
export type AuditEntry = v.InferOutput<typeof auditEntrySchema>;
export type AdminOverview = v.InferOutput<typeof adminOverviewSchema>;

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

// The web view's own locale, not the interface language: the history reads as the system shows dates.
const WEB_VIEW_LOCALE = new Intl.DateTimeFormat().resolvedOptions().locale;

// Local date and time in the web view's default locale format; a value that does not parse reads as a dash.
export function auditTime(value: unknown): string {
  const date = parseDate(value);
  return date ? dateFormat(WEB_VIEW_LOCALE, LOCAL_DATE_TIME).format(date) : "—";
}
