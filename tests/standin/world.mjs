// The seeded world of the stand-in: accounts with their sign-in tokens, player records, release and
// game-server status, and the catalog. `createWorld()` gives a fresh copy; tests reset to it.
import { createWendrelWorld } from "./api/wendrel-world.mjs";
import { createCommunityWorld } from "./api/community-world.mjs";
import { createGameWorld } from "./api/game-world.mjs";

export const OWN_SERVER_SLUG = "poltaru";

export function createWorld() {
  return {
    accounts: [
      {
        id: "acc-1",
        username: "Mira",
        email: "mira@example.test",
        rank: "PLAYER",
        token: "a".repeat(64),
      },
      {
        id: "acc-2",
        username: "Tobiáš",
        email: "tobias@example.test",
        rank: "ADMIN",
        token: "b".repeat(64),
        admin: true,
      },
    ],
    // The account a device-code sign-in ends in, and after how many polls the stand-in approves it.
    deviceCode: {
      account: "acc-1",
      approveAfterPolls: 1,
      interval: 5000,
      lifetimeMs: 900_000,
      verificationUri: "https://www.microsoft.com/link",
    },
    // Sign-in attempts by ticket: { account, polls, expiresAt, state, token }.
    tickets: new Map(),
    // Sessions by token: the account id. Seeded accounts' tokens are live.
    sessions: new Map(),
    players: {
      "acc-1": {
        rank: "PLAYER",
        ban: null,
        mute: null,
        records: [],
        minecraft: {
          uuid: "8d4e2f6a-1c3b-4e5d-9f7a-2b6c8d0e1f3a",
          name: "MiraCraft",
          playedSeconds: 45_660,
          metrics: { playTimeSeconds: 45_660, blocksMined: 18_420, distanceWalked: 93_210, mobsDefeated: 611, deaths: 17 },
          events: [
            { id: "ev-2", kind: "leave", time: "2026-12-20T19:42:00Z" },
            { id: "ev-1", kind: "join", time: "2026-12-20T17:05:00Z" },
          ],
        },
      },
      "acc-2": { rank: "ADMIN", ban: null, mute: null, records: [] },
    },
    preferences: {
      "acc-1": { language: "en-GB" },
      "acc-2": { language: "cs-CZ" },
    },
    release: {
      release: { version: "26.3.1" },
      installationEnabled: true,
      launchEnabled: true,
      installedProfile: { minecraftVersion: "1.21.11", fabricVersion: "0.18.2" },
      managedCindral: true,
    },
    gameServer: { state: "online", onlinePlayers: 42, maxPlayers: 200, minecraftVersion: "26.3" },
    // Packs, launch answers and the game session (api/game-world.mjs).
    game: createGameWorld(),
    // Game-account links ("/player/minecraft"): linked profiles by account, verifications in progress,
    // and after how many polls the stand-in reports a verification as linked.
    minecraftLink: {
      configured: true,
      profiles: {
        "acc-1": { name: "MiraCraft", uuid: "8d4e2f6a-1c3b-4e5d-9f7a-2b6c8d0e1f3a", verifiedAt: "2026-11-02T09:15:00Z" },
      },
      pending: {},
      approveAfterPolls: 1,
      interval: 5000,
      lifetimeMs: 900_000,
      verificationUri: "https://www.microsoft.com/link",
    },
    // Profile pictures stored through the preferences, by avatar id (JPEG bytes).
    avatars: {},
    // Sign-in sessions as "/auth/sessions" lists them; the one whose token is the caller's is current.
    signInSessions: [
      { id: "s-1", account: "acc-1", token: "a".repeat(64), device_name: "Wendrel Vesk · Windows", created_at: "2026-12-20T08:30:00Z" },
      { id: "s-2", account: "acc-1", token: "c".repeat(64), device_name: "Wendrel Vesk · Laptop", created_at: "2026-12-18T19:05:00Z" },
      { id: "s-3", account: "acc-2", token: "b".repeat(64), device_name: "Wendrel Vesk · Windows", created_at: "2026-12-21T10:00:00Z" },
    ],
    // Security history ("/auth/audit") by account.
    audit: {
      "acc-1": [
        { id: "au-2", created_at: "2026-12-20T08:30:00Z", action: "login" },
        { id: "au-1", created_at: "2026-12-18T19:05:00Z", action: "login" },
      ],
      "acc-2": [],
    },
    servers: [
      {
        slug: OWN_SERVER_SLUG,
        name: "Poltaru",
        shortDescription: "Beyond the known world",
        description: "The maker's own modded survival world.",
        category: "survival",
        keywords: ["cindral", "modded"],
        host: "play.poltaru.example",
        port: 25565,
        kind: "modded",
        votes: 1280,
        canVote: true,
        nextVoteAt: null,
        status: { state: "online", onlinePlayers: 42, maxPlayers: 200 },
        logo: null,
        artwork: null,
        background: null,
        links: {},
        playable: true,
        maintenance: false,
        minecraftVersion: "1.21.11",
        loader: "fabric",
        loaderVersion: "0.18.2",
        releaseVersion: "26.3.1",
      },
      {
        slug: "emberfall",
        name: "Emberfall",
        shortDescription: "Vanilla survival with seasonal events.",
        description: "A friendly vanilla server.",
        category: "survival",
        keywords: ["vanilla"],
        host: "mc.emberfall.example",
        port: 25565,
        kind: "vanilla",
        votes: 311,
        canVote: true,
        nextVoteAt: null,
        status: { state: "offline", onlinePlayers: null, maxPlayers: 80 },
        logo: null,
        artwork: null,
        background: null,
        links: { website: "https://emberfall.example" },
        playable: true,
        maintenance: false,
        minecraftVersion: "1.21.11",
        loader: null,
        loaderVersion: null,
        releaseVersion: "4",
      },
    ],
    announcements: {
      emberfall: [{ id: "an-1", title: "Winter season", body: "Snow has arrived.", createdAt: "2026-12-01T10:00:00Z" }],
    },
    // Partner programme: partner servers, releases, team, reports, audit (api/wendrel-world.mjs).
    wendrel: createWendrelWorld(),
    // Chat, news, tickets, reports and recruitment (api/community-world.mjs).
    community: createCommunityWorld(),
  };
}

export function accountByToken(world, token) {
  const id = world.sessions.get(token);
  return id ? world.accounts.find((account) => account.id === id) ?? null : null;
}

export function seedSessions(world) {
  for (const account of world.accounts) world.sessions.set(account.token, account.id);
  return world;
}
