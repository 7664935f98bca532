// The two public Core API documents of the launcher, checked field by field.
import { count, field, nullableField, text, v } from "../api/schema";

export const releaseDocumentSchema = v.object({
  release: nullableField(v.object({ version: field(text()) })),
  installationEnabled: field(v.boolean()),
  launchEnabled: field(v.boolean()),
  installedProfile: nullableField(v.object({ minecraftVersion: field(text()), fabricVersion: field(text()) })),
  managedCindral: field(v.boolean()),
});

export const serverDocumentSchema = v.object({
  state: field(text()),
  onlinePlayers: nullableField(count()),
  maxPlayers: nullableField(count()),
});

export type ReleaseDocument = v.InferOutput<typeof releaseDocumentSchema>;
export type ServerDocument = v.InferOutput<typeof serverDocumentSchema>;
