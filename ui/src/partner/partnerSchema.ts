// The partner portal's Core API answers, checked field by field before the portal reads them.
import { count, field, fieldOr, id, listOf, looseRecord, nullableField, record, text, v } from "../api/schema";

const textList = () => listOf(v.string());

// A partner's server record. Keys the portal does not know pass through unchanged: a save sends the
// record back with them. A known key of the wrong type counts as missing.
export const partnerServerSchema = looseRecord({
  slug: v.pipe(v.string(), v.nonEmpty()),
  name: fieldOr(v.string(), ""),
  state: field(text()),
  verifiedAt: nullableField(text()),
  verificationToken: field(text()),
  official: field(v.boolean()),
  shortDescription: field(text()),
  description: field(text()),
  category: field(text()),
  keywords: field(textList()),
  host: field(text()),
  port: field(count()),
  kind: field(v.picklist(["vanilla", "modded"])),
  minecraftVersion: field(text()),
  loader: nullableField(text()),
  loaderVersion: nullableField(text()),
  logo: nullableField(text()),
  artwork: nullableField(text()),
  background: nullableField(text()),
  links: field(v.record(v.string(), v.string())),
  maintenance: field(v.boolean()),
  whitelist: field(v.boolean()),
  private: field(v.boolean()),
  language: field(text()),
  languages: field(textList()),
  supportedVersions: field(textList()),
  ramMb: field(count()),
  requirements: field(text()),
});

const invitationSchema = record({
  slug: v.pipe(v.string(), v.nonEmpty()),
  name: fieldOr(v.string(), ""),
  role: fieldOr(v.string(), ""),
});

// GET /wendrel/partner/servers: a missing list is empty, one that is not a list fails the load.
export const partnerListSchema = record({
  servers: v.optional(listOf(partnerServerSchema), []),
  invitations: v.optional(listOf(invitationSchema), []),
});

export const statisticsSchema = record({
  total: field(count()),
  last24h: field(count()),
  last7d: field(count()),
  last30d: field(count()),
  position: nullableField(count()),
  history: field(listOf(record({ day: fieldOr(v.string(), ""), votes: fieldOr(count(), 0) }))),
});

const partnerReleaseSchema = record({
  id: id(),
  version: fieldOr(v.string(), ""),
  state: fieldOr(v.string(), ""),
  securityState: fieldOr(v.string(), ""),
});

export const releasesAnswerSchema = record({ releases: v.optional(listOf(partnerReleaseSchema), []) });

const teamMemberSchema = record({
  id: id(),
  username: fieldOr(v.string(), ""),
  role: fieldOr(v.string(), ""),
  acceptedAt: nullableField(text()),
});

export const teamAnswerSchema = record({ members: v.optional(listOf(teamMemberSchema), []) });

const modrinthVersionSchema = record({ id: id(), name: fieldOr(v.string(), ""), version: fieldOr(v.string(), "") });

// The pack versions of a project, and one imported version.
export const modrinthVersionsSchema = record({ versions: v.optional(listOf(modrinthVersionSchema), []) });
export const modrinthImportSchema = record({ name: fieldOr(v.string(), ""), version: fieldOr(v.string(), ""), files: field(v.unknown()) });

// An uploaded picture's address.
export const assetAnswerSchema = record({ url: v.string() });

export type ModrinthVersion = v.InferOutput<typeof modrinthVersionSchema>;
export type PartnerServer = v.InferOutput<typeof partnerServerSchema>;
export type Invitation = v.InferOutput<typeof invitationSchema>;
export type ServerStatistics = v.InferOutput<typeof statisticsSchema>;
export type PartnerRelease = v.InferOutput<typeof partnerReleaseSchema>;
export type TeamMember = v.InferOutput<typeof teamMemberSchema>;
