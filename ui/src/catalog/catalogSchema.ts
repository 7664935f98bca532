// The shapes of the catalog's Core API answers. Everything the views read passes these first.
import { count, field, id, listOf, nullableField, pictureUrl, record, text, v } from "../api/schema";

export const serverStatusSchema = record({
  state: field(text()),
  onlinePlayers: nullableField(count()),
  maxPlayers: field(count()),
});

export const serverLinksSchema = record({
  discord: field(text()),
  instagram: field(text()),
  youtube: field(text()),
  website: field(text()),
});

// A server record: it needs a text slug (its identity); every other field of the wrong type is missing.
export const catalogServerSchema = record({
  slug: v.pipe(v.string(), v.nonEmpty()),
  name: field(text()),
  shortDescription: field(text()),
  description: field(text()),
  category: field(text()),
  keywords: field(listOf(v.string())),
  host: field(text()),
  port: field(count()),
  kind: field(text()),
  votes: field(count()),
  canVote: field(v.boolean()),
  nextVoteAt: nullableField(text()),
  status: nullableField(serverStatusSchema),
  logo: nullableField(v.union([v.literal(""), pictureUrl()])),
  artwork: nullableField(v.union([v.literal(""), pictureUrl()])),
  background: nullableField(v.union([v.literal(""), pictureUrl()])),
  links: nullableField(serverLinksSchema),
  playable: field(v.boolean()),
  maintenance: field(v.boolean()),
  minecraftVersion: field(text()),
  loader: nullableField(text()),
  loaderVersion: nullableField(text()),
  releaseVersion: nullableField(text()),
});

// GET /wendrel/servers: a `servers` that is not a list fails the load.
export const catalogAnswerSchema = record({
  servers: listOf(catalogServerSchema),
  admin: field(v.boolean()),
  serverTime: field(text()),
});

// A vote answer (or a 409 with the next vote time): the fields it carries are merged into the record.
export const voteAnswerSchema = record({
  votes: field(count()),
  canVote: field(v.boolean()),
  nextVoteAt: nullableField(text()),
  serverTime: field(text()),
});

export const announcementSchema = record({
  id: id(),
  title: field(text()),
  body: field(text()),
  createdAt: field(text()),
});

export const announcementsAnswerSchema = record({
  announcements: listOf(announcementSchema),
});

export type CatalogServer = v.InferOutput<typeof catalogServerSchema>;
export type CatalogAnswer = v.InferOutput<typeof catalogAnswerSchema>;
export type ServerStatus = v.InferOutput<typeof serverStatusSchema>;
export type ServerLinks = v.InferOutput<typeof serverLinksSchema>;
export type Announcement = v.InferOutput<typeof announcementSchema>;
export type VoteAnswer = v.InferOutput<typeof voteAnswerSchema>;
