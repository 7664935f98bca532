// The seeded community world of the stand-in: the own server's public chat, news articles, support
// tickets, player reports and staff recruitment. Accounts are those of world.mjs ("acc-1" Mira,
// "acc-2" Tobiáš).

// A 1 × 1 PNG, as the news pictures' data address.
export const NEWS_PICTURE =
  "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==";

export function createCommunityWorld() {
  return {
    chat: {
      interactions: true,
      // Accounts that may read but not write.
      muted: [],
      // Message ids each account has seen up to (the index after the last one read).
      readUpTo: { "acc-1": 2, "acc-2": 0 },
      // When true the push channel refuses every connection (a Core API that cannot be reached by socket).
      refuseSockets: false,
      nextId: 100,
      messages: [
        { id: "m-1", time: "2026-12-20T09:15:00Z", account: "acc-2", author: "Tobiáš", avatarId: "", text: "Server restart at 10:00.\nSave your builds.", hearts: ["acc-1"] },
        { id: "m-2", time: "2026-12-20T09:20:00Z", account: "acc-1", author: "Mira", avatarId: "", text: "Thanks for the heads-up!", hearts: [], replyTo: "m-1" },
        { id: "m-3", time: "2026-12-21T18:02:00Z", account: "acc-3", author: "Kestrel", avatarId: "", text: "Anyone up for the nether run tonight?", hearts: ["acc-2"] },
        { id: "m-4", time: "2026-12-21T18:05:00Z", account: "acc-2", author: "Tobiáš", avatarId: "", text: "Count me in.", hearts: [], replyTo: "m-gone" },
      ],
    },
    news: [
      {
        id: "n-1",
        title: "Cindral 1.0.4 is out",
        body: "The new pack brings the winter biomes, a reworked nether and many fixes.\nRead the full changelog in the launcher.",
        kind: "Changelog",
        status: "Published",
        publishedAt: "2026-12-18T12:00:00Z",
        featured: true,
        hasImage: true,
        updatedAt: "2026-12-18T12:00:00Z",
      },
      {
        id: "n-2",
        title: "Winter event",
        body: "Snowball fights every evening on the spawn square, with prizes for the best team.",
        kind: "Announcement",
        status: "Scheduled",
        date: "2026-12-28T18:00:00Z",
        publishedAt: "2026-12-15T08:00:00Z",
        featured: false,
        hasImage: false,
        updatedAt: null,
      },
      {
        id: "n-3",
        title: "New staff members",
        body: "Please welcome three new helpers to the team.",
        kind: "News",
        status: "Published",
        publishedAt: "2026-12-10T10:00:00Z",
        featured: false,
        hasImage: false,
        updatedAt: null,
      },
    ],
    tickets: [
      {
        id: "T-1001",
        account: "acc-1",
        subject: "Launcher does not start",
        category: "Technical support",
        player: "Mira",
        status: "WAITING FOR PLAYER",
        punishment: "",
        messages: [
          { author: "Mira", at: "2026-12-19 14:02", internal: false, text: "The launcher closes right after start.\nWindows 11." },
          { author: "Support", at: "2026-12-19 14:30", internal: true, text: "Probably the GPU driver, check the log." },
          { author: "Support", at: "2026-12-19 14:31", internal: false, text: "Could you send us the log file?" },
        ],
      },
      {
        id: "T-0990",
        account: "acc-1",
        subject: "Lost items after a crash",
        category: "Other",
        player: "Mira",
        status: "CLOSED",
        punishment: "",
        messages: [{ author: "Mira", at: "2026-12-02 20:10", internal: false, text: "My chest was empty after the crash." }],
      },
    ],
    reports: [
      {
        id: "R-501",
        account: "acc-1",
        target: "Griefer42",
        category: "Griefing",
        status: "RESOLVED",
        created: "2026-12-17 21:40",
        description: "Destroyed the village bridge.\nCoordinates 120 64 -300.",
        evidence: "",
        result: "The player was banned for 7 days.",
      },
    ],
    recruitment: {
      positions: [
        {
          id: "pos-helper",
          title: "Helper",
          description: "Answer players' questions in chat and tickets.\nAt least 10 hours a week.",
          open: true,
          questions: [
            { id: "q-name", label: "Your in-game name", kind: "text", required: true, options: "" },
            { id: "q-age", label: "Age", kind: "number", required: true, options: "" },
            { id: "q-why", label: "Why do you want to help?", kind: "long", required: false, options: "" },
            { id: "q-time", label: "Time zone", kind: "choice", required: false, options: "  Europe/Prague \n\n Europe/London\n   \nAsia/Tokyo  " },
            { id: "q-before", label: "Have you been staff before?", kind: "boolean", required: false, options: "" },
          ],
        },
        { id: "pos-builder", title: "Builder", description: "Build the spawn and event arenas.", open: true, questions: [] },
        { id: "pos-dev", title: "Developer", description: "Closed for now.", open: false, questions: [] },
      ],
      nextId: 10,
      applications: [
        {
          id: "app-3",
          account: "acc-1",
          title: "Builder",
          status: "Under review",
          answers: [{ label: "Portfolio", value: "" }],
          messages: [{ author: "Staff", text: "Thanks, we will look at it this week." }],
        },
      ],
    },
  };
}
