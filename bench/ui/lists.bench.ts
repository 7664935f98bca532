// Long lists benchmark (not a test): main-thread busy time of the interface over 10 s of idle, with a
// catalog of 1000 servers and a chat of 3000 messages from the stand-in Core API, against the same pages
// with 20 entries. Runs are interleaved; the figures are medians of the rounds. Run: `npm run bench` in ui/.
import type { Page } from "playwright-core";
import { TOKEN_A, launchBrowser, signedInApp, Standin } from "../../ui/tests/e2e/support/harness";

const ROUNDS = 3;
const IDLE_MS = 10_000;
const GOAL_PERCENT = 10;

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
