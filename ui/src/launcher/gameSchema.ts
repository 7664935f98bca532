// The two public Core API documents of the launcher, checked field by field.
import { count, field, nullableField, record, text, v } from "../api/schema";

export const releaseDocumentSchema = record({
  release: nullableField(record({ version: field(text()) })),
  installationEnabled: field(v.boolean()),
  launchEnabled: field(v.boolean()),
  installedProfile: nullableField(record({ minecraftVersion: field(text()), fabricVersion: field(text()) })),
  managedCindral: field(v.boolean()),
});

export const serverDocumentSchema = record({
  state: field(text()),
  onlinePlayers: nullableField(count()),
  maxPlayers: nullableField(count()),
});

export type ReleaseDocument = v.InferOutput<typeof releaseDocumentSchema>;
export type ServerDocument = v.InferOutput<typeof serverDocumentSchema>;
