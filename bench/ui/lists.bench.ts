// Long lists benchmark (not a test): main-thread busy time of the interface over 10 s of idle, with a
// catalog of 1000 servers and a chat of 3000 messages from the stand-in Core API, against the same pages
// with 20 entries; and the news, tickets, reports and partner lists with 10,000 entries each against 20:
// the longest main-thread task from opening the page to the end of the idle window, and the idle busy
// time. Runs are interleaved; the figures are medians of the rounds. Run: `npm run bench` in ui/.
import type { Page } from "playwright-core";
import { TOKEN_A, launchBrowser, signedInApp, Standin } from "../../ui/tests/e2e/support/harness";

// VESK_BENCH_ROUNDS sets the rounds, as for the native benchmarks.
const ROUNDS = Number(process.env.VESK_BENCH_ROUNDS) || 3;
const IDLE_MS = 10_000;
const GOAL_PERCENT = 10;
const GOAL_TASK_MS = 200;
const LONG_LIST = 10_000;
const SHORT_LIST = 20;

const standin = new Standin();

function servers(count: number) {
  const now = Date.now();
  return Array.from({ length: count }, (_, index) => ({
    slug: index === 0 ? "poltaru" : `bench-${index}`,
    name: index === 0 ? "Poltaru" : `Bench server ${index}`,
    shortDescription: `A server of the benchmark, number ${index}, with a description of ordinary length.`,
    description: "",
    category: "survival",
    keywords: ["bench", index % 2 ? "modded" : "vanilla"],
    host: `mc${index}.bench.example`,
    port: 25565,
    kind: index % 2 ? "modded" : "vanilla",
    votes: (index * 7919) % 5000,
    canVote: true,
    // One server in twenty counts down to its next vote.
    nextVoteAt: index % 20 === 1 ? new Date(now + 3_600_000 + index * 1000).toISOString() : null,
    status: { state: index % 3 ? "online" : "offline", onlinePlayers: index % 50, maxPlayers: 100 },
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
  }));
}

function messages(count: number) {
  const start = Date.parse("2026-12-01T08:00:00Z");
  return Array.from({ length: count }, (_, index) => ({
    id: `b-${index}`,
    time: new Date(start + index * 600_000).toISOString(),
    account: index % 3 ? "acc-2" : "acc-1",
    author: index % 3 ? "Tobiáš" : "Mira",
    avatarId: "",
    text: `Message ${index} of the benchmark chat, long enough to wrap on a narrow window now and then.`,
    hearts: index % 7 ? [] : ["acc-2"],
    ...(index % 11 === 5 ? { replyTo: `b-${index - 3}` } : {}),
  }));
}

// Main-thread task time over the idle window, in per cent of the window.
async function busyPercent(page: Page): Promise<number> {
  const session = await page.context().newCDPSession(page);
  await session.send("Performance.enable");
  const taskTime = async () => {
    const { metrics } = await session.send("Performance.getMetrics");
    return metrics.find((metric) => metric.name === "TaskDuration")?.value ?? 0;
  };
  const before = await taskTime();
  await page.waitForTimeout(IDLE_MS);
  const after = await taskTime();
  await session.detach();
  return ((after - before) * 1000 * 100) / IDLE_MS;
}

// How many entries the stand-in really serves, so a world patch that missed shows in the figures.
async function served(path: string, key: string): Promise<number> {
  const response = await fetch(standin.origin + path, { headers: { Authorization: `Bearer ${TOKEN_A}` } });
  const answer = (await response.json()) as Record<string, unknown>;
  const list = answer[key];
  return Array.isArray(list) ? list.length : -1;
}

async function catalogRun(browser: Awaited<ReturnType<typeof launchBrowser>>, count: number): Promise<number> {
  await standin.reset();
  await standin.world({ servers: servers(count) });
  if ((await served("/api/v1/wendrel/servers", "servers")) !== count) throw new Error("the catalog world was not set");
  const app = await signedInApp(browser);
  try {
    await app.page.locator(".wd-card").first().waitFor();
    await app.page.waitForTimeout(1_000);
    return await busyPercent(app.page);
  } finally {
    await app.close();
  }
}

async function chatRun(browser: Awaited<ReturnType<typeof launchBrowser>>, count: number): Promise<number> {
  await standin.reset();
  await standin.world({ community: { chat: { messages: messages(count) } } });
  if ((await served("/api/v1/communication?channel=public", "public")) !== count) throw new Error("the chat world was not set");
  const app = await signedInApp(browser);
  try {
    await app.page.getByRole("button", { name: "Server chat" }).click();
    await app.page.locator(".server-chat-message").first().waitFor();
    await app.page.waitForTimeout(1_000);
    return await busyPercent(app.page);
  } finally {
    await app.close();
  }
}

function articles(count: number) {
  const start = Date.parse("2026-12-01T08:00:00Z");
  const kinds = ["News", "Changelog", "Announcement"];
  return Array.from({ length: count }, (_, index) => ({
    id: `bn-${index}`,
    title: `Bench article ${index}`,
    body: `Article ${index} of the benchmark. `.repeat(8),
    kind: kinds[index % 3],
    status: "Published",
    publishedAt: new Date(start - index * 3_600_000).toISOString(),
    featured: index % 17 === 0,
    hasImage: false,
    updatedAt: null,
  }));
}

function tickets(count: number) {
  const statuses = ["OPEN", "WAITING FOR PLAYER", "CLOSED"];
  return Array.from({ length: count }, (_, index) => ({
    id: `T-${100000 + index}`,
    account: "acc-1",
    subject: `Bench ticket ${index} about something that went wrong`,
    category: "Technical support",
    player: "Mira",
    status: statuses[index % 3],
    punishment: "",
    messages: [{ author: "Mira", at: "2026-12-19 14:02", internal: false, text: `Ticket ${index}.` }],
  }));
}

function reports(count: number) {
  return Array.from({ length: count }, (_, index) => ({
    id: `R-${100000 + index}`,
    account: "acc-1",
    target: `Player${index}`,
    category: "Griefing",
    status: index % 2 ? "RESOLVED" : "OPEN",
    created: "2026-12-17 21:40",
    description: `Report ${index} of the benchmark.`,
    evidence: "",
    result: "",
  }));
}

function partnerServers(count: number) {
  return Array.from({ length: count }, (_, index) => ({
    slug: `bench-${index}`,
    name: `Bench partner ${index}`,
    shortDescription: "",
    description: "",
    category: "Survival",
    keywords: [],
    host: `mc${index}.bench.example`,
    port: 25565,
    kind: "vanilla",
    minecraftVersion: "26.3",
    loader: null,
    loaderVersion: null,
    logo: null,
    artwork: null,
    background: null,
    links: {},
    maintenance: false,
    whitelist: false,
    private: false,
    language: "en",
    languages: [],
    supportedVersions: [],
    ramMb: 4096,
    requirements: "",
    state: index % 2 ? "published" : "draft",
    verifiedAt: null,
    verificationToken: `bench-${index}`,
    official: false,
    ownerId: "acc-1",
    ownerName: "Mira",
    featured: false,
  }));
}

function invitations(count: number) {
  return Array.from({ length: count }, (_, index) => ({ slug: `invite-${index}`, name: `Invited server ${index}`, role: "editor" }));
}

// Long main-thread tasks as the page reports them (50 ms and longer), collected from its first script on.
async function watchLongTasks(page: Page): Promise<void> {
  await page.addInitScript(() => {
    const tasks: [number, number][] = [];
    (window as unknown as { benchLongTasks: [number, number][] }).benchLongTasks = tasks;
    new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) tasks.push([entry.startTime, entry.duration]);
    }).observe({ type: "longtask", buffered: true });
  });
}

// The longest task that started at or after `since` (page time), 0 when none reached 50 ms.
function longestTaskSince(page: Page, since: number): Promise<number> {
  return page.evaluate(
    (from) =>
      Math.max(0, ...(window as unknown as { benchLongTasks: [number, number][] }).benchLongTasks.filter(([start]) => start >= from).map(([, duration]) => duration)),
    since,
  );
}

interface ListCase {
  name: string;
  world: (count: number) => Record<string, unknown>;
  // The path and key that must serve `count` entries once the world is set.
  served: [string, string];
  // Opens the page from the signed-in home page.
  open: (page: Page) => Promise<void>;
  // The first entry of the list, shown once the list has loaded.
  first: (page: Page) => ReturnType<Page["locator"]>;
}

const LIST_CASES: ListCase[] = [
  {
    name: "news",
    world: (count) => ({ community: { news: articles(count) } }),
    served: ["/api/v1/news", "articles"],
    open: (page) => page.locator(".main-nav .nav", { hasText: "Updates" }).click(),
    first: (page) => page.locator(".news-card").first(),
  },
  {
    name: "tickets",
    world: (count) => ({ community: { tickets: tickets(count) } }),
    served: ["/api/v1/cases/tickets", "items"],
    open: (page) => page.locator(".community-bar .subnav", { hasText: "Tickets" }).click(),
    first: (page) => page.locator(".tk-item").first(),
  },
  {
    name: "reports",
    world: (count) => ({ community: { reports: reports(count) } }),
    served: ["/api/v1/cases/reports", "items"],
    open: (page) => page.locator(".community-bar .subnav", { hasText: "Reports" }).click(),
    first: (page) => page.locator(".rp-item").first(),
  },
  {
    name: "partner servers+invitations",
    world: (count) => ({ wendrel: { partnerServers: partnerServers(count), invitations: { "acc-1": invitations(count) } } }),
    served: ["/api/v1/wendrel/partner/servers", "servers"],
    open: async (page) => {
      await page.locator("button.account").click();
      await page.getByRole("button", { name: "Partner Portal" }).click();
    },
    first: (page) => page.getByRole("button", { name: "Bench partner 0 · draft" }),
  },
];

interface ListFigures {
  longestTaskMs: number;
  busyPercent: number;
}

async function listRun(browser: Awaited<ReturnType<typeof launchBrowser>>, list: ListCase, count: number): Promise<ListFigures> {
  await standin.reset();
  await standin.world(list.world(count));
  if ((await served(...list.served)) !== count) throw new Error(`the ${list.name} world was not set`);
  const app = await signedInApp(browser, { before: ({ page }) => watchLongTasks(page) });
  try {
    const since = await app.page.evaluate(() => performance.now());
    await list.open(app.page);
    await list.first(app.page).waitFor({ timeout: 120_000 });
    await app.page.waitForTimeout(1_000);
    const busy = await busyPercent(app.page);
    return { longestTaskMs: await longestTaskSince(app.page, since), busyPercent: busy };
  } finally {
    await app.close();
  }
}

const median = (values: number[]) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

it(
  "main-thread busy over 10 s idle with long lists",
  async () => {
    const browser = await launchBrowser();
    const results: Record<string, number[]> = { "catalog, 20 servers": [], "catalog, 1000 servers": [], "chat, 20 messages": [], "chat, 3000 messages": [] };
    try {
      for (let round = 0; round < ROUNDS; round += 1) {
        results["catalog, 20 servers"].push(await catalogRun(browser, 20));
        results["catalog, 1000 servers"].push(await catalogRun(browser, 1000));
        results["chat, 20 messages"].push(await chatRun(browser, 20));
        results["chat, 3000 messages"].push(await chatRun(browser, 3000));
      }
    } finally {
      await browser.close();
    }
    const lines = [`main-thread busy over ${IDLE_MS / 1000} s idle, median of ${ROUNDS} interleaved rounds (goal <= ${GOAL_PERCENT} %)`];
    for (const [name, values] of Object.entries(results)) {
      lines.push(`  ${name.padEnd(24)} ${median(values).toFixed(1).padStart(6)} %   (runs: ${values.map((value) => value.toFixed(1)).join(", ")})`);
    }
    lines.push(`  ratio catalog 1000/20: ${(median(results["catalog, 1000 servers"]) / Math.max(0.1, median(results["catalog, 20 servers"]))).toFixed(2)}`);
    lines.push(`  ratio chat 3000/20:    ${(median(results["chat, 3000 messages"]) / Math.max(0.1, median(results["chat, 20 messages"]))).toFixed(2)}`);
    console.log(lines.join("\n"));
  },
  10 * 60_000,
);

it(
  "longest main-thread task and idle busy with 10,000 news, tickets, reports and partner entries",
  async () => {
    const browser = await launchBrowser();
    const results = new Map<string, ListFigures[]>();
    try {
      for (let round = 0; round < ROUNDS; round += 1) {
        for (const list of LIST_CASES) {
          for (const count of [SHORT_LIST, LONG_LIST]) {
            const name = `${list.name}, ${count}`;
            results.set(name, [...(results.get(name) ?? []), await listRun(browser, list, count)]);
          }
        }
      }
    } finally {
      await browser.close();
    }
    const lines = [
      `longest main-thread task from opening the page (goal <= ${GOAL_TASK_MS} ms; 0 = none of 50 ms or more) and busy over ${IDLE_MS / 1000} s idle (goal <= ${GOAL_PERCENT} %), median of ${ROUNDS} interleaved rounds`,
    ];
    for (const list of LIST_CASES) {
      for (const count of [SHORT_LIST, LONG_LIST]) {
        const runs = results.get(`${list.name}, ${count}`) ?? [];
        const task = median(runs.map((run) => run.longestTaskMs));
        const busy = median(runs.map((run) => run.busyPercent));
        const verdict = count === LONG_LIST ? (task <= GOAL_TASK_MS && busy <= GOAL_PERCENT ? "  met" : "  MISSED") : "";
        lines.push(
          `  ${`${list.name}, ${count}`.padEnd(36)} task ${task.toFixed(0).padStart(6)} ms   busy ${busy.toFixed(1).padStart(6)} %${verdict}   (runs: ${runs.map((run) => `${run.longestTaskMs.toFixed(0)} ms/${run.busyPercent.toFixed(1)} %`).join(", ")})`,
        );
      }
      const long = results.get(`${list.name}, ${LONG_LIST}`) ?? [];
      const short = results.get(`${list.name}, ${SHORT_LIST}`) ?? [];
      lines.push(`  ratio busy ${list.name} ${LONG_LIST}/${SHORT_LIST}: ${(median(long.map((run) => run.busyPercent)) / Math.max(0.1, median(short.map((run) => run.busyPercent)))).toFixed(2)}`);
    }
    console.log(lines.join("\n"));
  },
  30 * 60_000,
);
