// The partner programme's part of the seeded world: partner servers with their releases, team and vote
// statistics, invitations, players' reports, the audit history and uploaded pictures.

export const VOTE_COOLDOWN_MS = 2 * 60 * 60 * 1000;

export function createWendrelWorld() {
  return {
    voteCooldownMs: VOTE_COOLDOWN_MS,
    // Next vote time by account id and server slug.
    voteTimes: {},
    // Reports players filed from the catalog.
    reports: [
      { id: "rep-1", slug: "emberfall", reason: "Advertising other servers in chat.", state: "open", accountId: "acc-2" },
      { id: "rep-2", slug: "emberfall", reason: "Duplicate report.", state: "resolved", accountId: "acc-2" },
    ],
    partnerServers: [
      {
        slug: "lumen",
        name: "Lumen Isles",
        shortDescription: "Island survival with a modded twist.",
        description: "Sail between islands and build your harbour.",
        category: "Survival",
        keywords: ["islands", "boats"],
        host: "play.lumen.example",
        port: 25565,
        kind: "modded",
        minecraftVersion: "26.3",
        loader: "fabric",
        loaderVersion: "0.20.1",
        logo: null,
        artwork: null,
        background: null,
        links: { website: "https://lumen.example" },
        maintenance: false,
        whitelist: false,
        private: false,
        language: "en",
        languages: ["cs"],
        supportedVersions: ["26.3"],
        ramMb: 6144,
        requirements: "",
        state: "draft",
        verifiedAt: null,
        verificationToken: "lumen-7f3a9c",
        official: false,
        ownerId: "acc-1",
        ownerName: "Mira",
        featured: false,
      },
    ],
    statistics: {
      lumen: {
        total: 42,
        last24h: 3,
        last7d: 12,
        last30d: 30,
        position: null,
        history: [
          { day: "2026-12-22", votes: 2 },
          { day: "2026-12-23", votes: 5 },
          { day: "2026-12-24", votes: 0 },
          { day: "2026-12-25", votes: 3 },
        ],
      },
    },
    releases: {
      lumen: [
        { id: "rel-1", version: "1.0.0", name: "First", state: "archived", securityState: "approved", manifest: { files: [] } },
        { id: "rel-2", version: "1.1.0", name: "Second", state: "draft", securityState: "pending", manifest: { files: [] } },
      ],
    },
    team: {
      lumen: [{ id: "mem-1", username: "Tobiáš", role: "manager", acceptedAt: "2026-12-01T10:00:00Z", accountId: "acc-2" }],
    },
    // Invitations to other partners' teams, by invited account id.
    invitations: {
      "acc-1": [{ slug: "harbor", name: "Harbor Town", role: "editor" }],
    },
    modrinth: {
      versions: [
        { id: "ver-a", name: "Lumen Pack", version: "2.0.0" },
        { id: "ver-b", name: "Lumen Pack", version: "2.1.0" },
      ],
      files: [{ filename: "lumen-core.jar", url: "https://cdn.modrinth.com/data/x/lumen-core.jar", sha512: "ab", size: 10 }],
    },
    audit: [{ time: "2026-12-20T08:00:00Z", action: "feature", target: "emberfall" }],
    assets: [],
    nextId: 100,
  };
}
