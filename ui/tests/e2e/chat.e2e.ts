// The server chat and its unread badge against the stand-in Core API and its push channel.
import { writeFile } from "node:fs/promises";
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TOKEN_A, eventually, signedInApp, type App } from "./support/harness";
import { browserSuite, screens } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;
const CHAT = "/api/v1/communication";

async function control(path: string, method = "GET"): Promise<any> {
  const response = await fetch(standin.origin + path, { method, headers: { "Content-Type": "application/json" }, body: method === "GET" ? undefined : "{}" });
  return response.json();
}

const badge = (page: Page) => page.locator(".community-bar .chat-unread-badge");
const feed = (page: Page) => page.locator(".server-chat-feed");
const messages = (page: Page) => page.locator("article.server-chat-message");
const input = (page: Page) => page.locator(".server-chat-input textarea");
const sendButton = (page: Page) => page.locator(".server-chat-input button[type=submit]");

async function openChat(): Promise<Page> {
  app = await signedInApp(suite.browser);
  const { page } = app;
  await page.locator(".community-bar .subnav", { hasText: "Server chat" }).click();
  await page.locator(".server-chat-status.live").waitFor();
  return page;
}

async function sends() {
  return (await standin.requests("POST", CHAT)).filter((entry) => (entry.body as { action?: string })?.action === "send");
}

describe("unread badge", () => {
  it("shows the count, caps it at 99+, and hides while the chat is open, marking it read", async () => {
    // Four seeded messages; the player has seen two.
    app = await signedInApp(suite.browser);
    const { page } = app;
    await expect.poll(() => badge(page).textContent(), { timeout: 5_000 }).toBe("2");
    await standin.world({ community: { chat: { readUpTo: { "acc-1": -96 } } } });
    await expect.poll(() => badge(page).textContent(), { timeout: 5_000 }).toBe("99+");
    await standin.world({ community: { chat: { readUpTo: { "acc-1": -95 } } } });
    await expect.poll(() => badge(page).textContent(), { timeout: 5_000 }).toBe("99");

    await page.locator(".community-bar .subnav", { hasText: "Server chat" }).click();
    await expect.poll(() => badge(page).count()).toBe(0);
    await eventually(
      () => standin.requests("POST", CHAT),
      (list) => list.some((entry) => (entry.body as { action?: string })?.action === "chat-read"),
    );
    // Back on the home page the count reads 0 after the read mark: nothing shows.
    await page.locator(".wordmark").click();
    await new Promise((resolve) => setTimeout(resolve, 2_500));
    expect(await badge(page).count()).toBe(0);
  });
});

describe("server chat", () => {
  it("shows the channel with day separators, line breaks, quotes, and says hello on the push channel", async () => {
    const page = await openChat();
    await expect.poll(() => messages(page).count()).toBe(4);
    // Two local days in the seed.
    expect(await page.locator(".server-chat-day").count()).toBe(2);
    expect(await messages(page).first().locator("p").innerText()).toBe("Server restart at 10:00.\nSave your builds.");
    expect(await page.locator("#chat-message-m-2").getAttribute("class")).toContain("own");
    expect(await page.locator("#chat-message-m-4 .server-chat-quote").textContent()).toBe("Original message unavailable");
    expect(await page.locator("#chat-message-m-2 .server-chat-quote.clickable").count()).toBe(1);
    expect(await page.locator("#chat-message-m-1 .server-chat-avatar").textContent()).toBe("T");
    const hello = await eventually(
      () => control("/__control/socket-messages"),
      (answer) => answer.messages.length > 0,
    );
    expect(JSON.parse(hello.messages.at(-1))).toEqual({ token: TOKEN_A });
    await writeFile(`${screens}chat.png`, await page.screenshot());
  });

  it("a push signal reads the channel at once", async () => {
    const page = await openChat();
    await eventually(() => control("/__control/socket-messages"), (answer) => answer.open > 0);
    await standin.world({
      community: {
        chat: {
          messages: [{ id: "m-9", time: "2026-12-22T10:00:00Z", account: "acc-2", author: "Tobiáš", text: "Pushed", hearts: [] }],
        },
      },
    });
    await control("/__control/chat-signal", "POST");
    // Far sooner than the 10-second timer.
    await page.locator("#chat-message-m-9").waitFor({ timeout: 3_000 });
  });

  it("spaces cannot be sent; a reply is sent with its target and the typed-on text stays", async () => {
    const page = await openChat();
    await input(page).fill("   ");
    expect(await sendButton(page).isDisabled()).toBe(true);
    await input(page).press("Enter");
    expect(await sends()).toEqual([]);

    await page.locator("#chat-message-m-3 .server-chat-reply").click();
    await page.locator(".server-chat-reply-draft", { hasText: "Replying to Kestrel" }).waitFor();
    const held = await standin.override({ method: "POST", path: CHAT, hold: true, passThrough: true, times: 1 });
    await input(page).fill("On my way");
    await input(page).press("Enter");
    await eventually(() => standin.held(held), (count) => count === 1);
    // A second Enter during the send does nothing; typing goes on.
    await input(page).press("Enter");
    await input(page).fill("On my way!!");
    await standin.release(held);
    await page.locator(".server-chat-message", { hasText: "On my way" }).locator(".server-chat-quote", { hasText: "Kestrel" }).waitFor();
    const sent = await sends();
    expect(sent).toHaveLength(1);
    expect(sent[0].body).toEqual({ action: "send", channel: "public", text: "On my way", replyTo: "m-3" });
    expect(await input(page).inputValue()).toBe("On my way!!");
    expect(await page.locator(".server-chat-reply-draft").count()).toBe(0);
  });

  it("a reply answered 404 keeps the text and target; a plain message answered 404 is not sent", async () => {
    const page = await openChat();
    await standin.override({ method: "POST", path: CHAT, status: 404, body: { error: "gone" } });
    await page.locator("#chat-message-m-1 .server-chat-reply").click();
    await input(page).fill("Still there?");
    await sendButton(page).click();
    await page.locator(".server-chat-error", { hasText: "Original message unavailable" }).waitFor();
    expect(await input(page).inputValue()).toBe("Still there?");
    expect(await page.locator(".server-chat-reply-draft").count()).toBe(1);

    await page.locator(".server-chat-reply-draft button").click();
    await sendButton(page).click();
    await page.locator(".server-chat-error", { hasText: "Message could not be sent." }).waitFor();
  });

  it("a heart moves the count at once and then shows the server's count", async () => {
    const page = await openChat();
    const heart = page.locator("#chat-message-m-3 .server-chat-heart");
    expect(await heart.textContent()).toBe("1");
    const held = await standin.override({ method: "POST", path: CHAT, hold: true, passThrough: true, times: 1 });
    await heart.click();
    await expect.poll(() => heart.textContent()).toBe("2");
    expect(await heart.getAttribute("aria-pressed")).toBe("true");
    expect(await heart.isDisabled()).toBe(true);
    // Someone else hearts meanwhile; the forced read brings the server's count.
    await standin.world({ community: { chat: { messages: [{ id: "m-3", time: "2026-12-21T18:02:00Z", account: "acc-3", author: "Kestrel", text: "x", hearts: ["acc-2", "acc-3", "acc-4"] }] } } });
    await standin.release(held);
    await expect.poll(() => heart.textContent()).toBe("4");
    expect(await heart.getAttribute("aria-pressed")).toBe("true");
    expect(await heart.isEnabled()).toBe(true);
  });

  it("a quote whose original is listed jumps to it and highlights it for 1.8 s", async () => {
    const page = await openChat();
    await page.locator("#chat-message-m-2 .server-chat-quote.clickable").click();
    const original = page.locator("#chat-message-m-1");
    await expect.poll(() => original.getAttribute("class")).toContain("highlighted");
    expect(await page.evaluate(() => document.activeElement?.id)).toBe("chat-message-m-1");
    await new Promise((resolve) => setTimeout(resolve, 2_100));
    expect(await original.getAttribute("class")).not.toContain("highlighted");
  });

  it("interactions turning off hide the buttons and block sending, but the reply bar can still be cancelled", async () => {
    const page = await openChat();
    await page.locator("#chat-message-m-1 .server-chat-reply").click();
    await input(page).fill("reply");
    await standin.world({ community: { chat: { interactions: false } } });
    await control("/__control/chat-signal", "POST");
    await expect.poll(() => page.locator(".server-chat-actions").count()).toBe(0);
    expect(await sendButton(page).isDisabled()).toBe(true);
    await page.locator(".server-chat-reply-draft button").click();
    expect(await page.locator(".server-chat-reply-draft").count()).toBe(0);
    expect(await sendButton(page).isEnabled()).toBe(true);
  });

  it("a failed read shows Reconnecting and keeps the messages; a refused socket does not stop the page", async () => {
    await standin.world({ community: { chat: { refuseSockets: true } } });
    const page = await openChat();
    await expect.poll(() => messages(page).count()).toBe(4);
    await standin.override({ method: "GET", path: CHAT, status: 500, body: {} });
    // A send forces a read, which fails.
    await input(page).fill("hello");
    await input(page).press("Enter");
    await page.locator(".server-chat-status.offline", { hasText: "Reconnecting…" }).waitFor();
    expect(await messages(page).count()).toBeGreaterThanOrEqual(4);
    await standin.clearOverrides();
    await page.locator(".server-chat-status.live").waitFor({ timeout: 12_000 });
  });

  it("with no messages and a failing channel, the feed says the chat could not be loaded", async () => {
    await standin.override({ method: "GET", path: CHAT, status: 503, body: {} });
    app = await signedInApp(suite.browser);
    const { page } = app;
    await page.locator(".community-bar .subnav", { hasText: "Server chat" }).click();
    await page.locator(".server-chat-empty", { hasText: "Chat could not be loaded." }).waitFor();
    expect(await page.locator(".server-chat-status").textContent()).toBe("Reconnecting…");
    expect(await feed(page).getAttribute("aria-label")).toBe("Server chat");
  });

  it("the inset follows the width up to 68 px, and the input line lights up with focus", async () => {
    const page = await openChat();
    const inset = () => page.locator(".server-chat").evaluate((element) => getComputedStyle(element.querySelector(".server-chat-composer")!).paddingLeft);
    await page.setViewportSize({ width: 1600, height: 900 });
    expect(await inset()).toBe("64px");
    await page.setViewportSize({ width: 1800, height: 900 });
    expect(await inset()).toBe("68px");
    await page.setViewportSize({ width: 1280, height: 900 });
    const line = () => page.locator(".server-chat-input").evaluate((element) => getComputedStyle(element).borderBottomColor);
    expect(await line()).toBe("rgb(60, 52, 74)");
    await input(page).focus();
    expect(await line()).toBe("rgb(165, 136, 219)");
  });

  it("leaving the page closes the socket for good and stops reading the channel", async () => {
    const page = await openChat();
    await eventually(() => control("/__control/socket-messages"), (answer) => answer.open > 0);
    await page.locator(".community-bar .subnav", { hasText: "Tickets" }).click();
    await eventually(() => control("/__control/socket-messages"), (answer) => answer.open === 0);
    const reads = async () => (await standin.requests("GET", CHAT)).filter((entry) => (entry as { query?: string }).query === "?channel=public").length;
    const before = await reads();
    // Past the reconnect delay.
    await new Promise((resolve) => setTimeout(resolve, 3_000));
    expect((await control("/__control/socket-messages")).open).toBe(0);
    expect(await reads()).toBe(before);
  });

  it("a reply target changed during the send stays set", async () => {
    const page = await openChat();
    await page.locator("#chat-message-m-3 .server-chat-reply").click();
    const held = await standin.override({ method: "POST", path: CHAT, hold: true, passThrough: true, times: 1 });
    await input(page).fill("First");
    await input(page).press("Enter");
    await eventually(() => standin.held(held), (count) => count === 1);
    await page.locator("#chat-message-m-1 .server-chat-reply").click();
    await standin.release(held);
    await page.locator(".server-chat-message", { hasText: "First" }).waitFor();
    expect(await page.locator(".server-chat-reply-draft strong").textContent()).toBe("Replying to Tobiáš");
    expect(await input(page).inputValue()).toBe("");
  });
});
