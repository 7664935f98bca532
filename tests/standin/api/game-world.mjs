// The game side of the seeded world: the managed Cindral pack (mods on the mod host's CDN, whose
// bytes are fixed so the loopback download server can serve the same files), the own server's
// launch answer and the game session's access token (new for every world, so a leak of it can be
// searched for).
import { createHash, randomBytes } from "node:crypto";

export const MOD_CDN_HOST = "cdn.modrinth.com";

// Bytes that depend only on the label and the size (xorshift32 seeded from the label).
export function fixedBytes(label, size) {
  let state = createHash("sha256").update(label).digest().readUInt32LE(0) || 1;
  const out = Buffer.alloc(size);
  let i = 0;
  for (; i + 4 <= size; i += 4) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    out.writeUInt32LE(state >>> 0, i);
  }
  for (; i < size; i += 1) out[i] = (state >>> (8 * (i % 4))) & 0xff;
  return out;
}

let mods = null;
// The pack's mod files: where each is served, its bytes and its manifest entry.
export function cindralMods() {
  mods ??= [
    { project: "AbCd1234", version: "XyZ98765", filename: "sodium-fabric-0.6.13-mc26.3.jar", size: 1024 * 1024 },
    { project: "QwEr5678", version: "TyUi4321", filename: "lithium-fabric-0.14.8-mc26.3.jar", size: 512 * 1024 },
  ].map((mod) => {
    const bytes = fixedBytes(mod.filename, mod.size);
    const path = `/data/${mod.project}/versions/${mod.version}/${mod.filename}`;
    const entry = {
      filename: mod.filename,
      url: `https://${MOD_CDN_HOST}${path}`,
      sha512: null,
      sha256: createHash("sha256").update(bytes).digest("hex"),
      size: bytes.length,
    };
    return { host: MOD_CDN_HOST, path, bytes, entry };
  });
  return mods;
}

export function createGameWorld() {
  return {
    cindralPack: {
      version: "1.0.4",
      minecraftVersion: "26.3",
      fabricVersion: "0.20.1",
      testOnly: false,
      files: cindralMods().map((mod) => mod.entry),
    },
    baselinePack: null,
    // The own server answers with its address only (no signed document).
    ownServerOfficial: true,
    // Pack files of modded community servers' signed launch documents, by slug.
    serverPackFiles: {},
    accessToken: `vesk-game-${randomBytes(18).toString("hex")}`,
  };
}
