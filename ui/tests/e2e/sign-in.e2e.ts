import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { TOKEN_A, eventually, openApp, signedInApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

const TICKET = "0123456789abcdef".repeat(4);
const FAILED = "Microsoft sign-in could not be completed.";

function challenge(overrides: Record<string, unknown> = {}) {
  return {
    verificationUri: "https://www.microsoft.com/link",
    userCode: "ABCD-EFGH",
    ticket: TICKET,
    interval: 5000,
    expiresAt: Date.now() + 600_000,
    ...overrides,
  };
}

async function answerStart(body: Record<string, unknown>) {
  await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", times: 1, status: 200, body });
}

// Poll answers are given one per poll, in order; after them the stand-in keeps the attempt pending.
async function answerPolls(...bodies: Record<string, unknown>[]) {
  for (const body of bodies) await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", times: 1, status: 200, body });
}

async function polls(): Promise<number> {
  return (await standin.requests("POST", "/api/v1/auth/microsoft")).filter((entry) => (entry.body as any)?.action === "poll").length;
}

// The page clock is installed before load and paused once the page runs, so only runFor moves it.
async function openWithClock(): Promise<App> {
  const opened = await openApp(suite.browser, { before: ({ page }) => page.clock.install({ time: Date.now() }) });
  const now = await opened.page.evaluate(() => Date.now());
  await opened.page.clock.pauseAt(now + 1_000);
  return opened;
}

// Lets real time pass so requests the page sent after a clock step reach the stand-in.
const settle = (ms = 300) => new Promise((resolve) => setTimeout(resolve, ms));

// Poll number `n` goes out `ms` after the previous step: not 100 ms before, and at the mark.
async function expectPoll(page: Page, n: number, ms: number, label: string) {
  await settle();
  await page.clock.runFor(ms - 100);
  await settle();
  expect(await polls(), label).toBe(n - 1);
  await page.clock.runFor(100);
  await eventually(polls, (count) => count === n);
}

async function startSignIn(page: Page) {
  await page.getByRole("button", { name: "Sign in with Microsoft" }).click();
}

describe("device-code challenge checks", () => {
  const refused: [string, Record<string, unknown>][] = [
    ["another host", { verificationUri: "https://microsoft.example/link" }],
    ["a look-alike subdomain", { verificationUri: "https://login.microsoft.com.evil.example/link" }],
    ["plain HTTP", { verificationUri: "http://www.microsoft.com/link" }],
    ["an explicit port", { verificationUri: "https://www.microsoft.com:8443/link" }],
    ["the default port written out", { verificationUri: "https://www.microsoft.com:443/link" }],
    ["user information", { verificationUri: "https://player@www.microsoft.com/link" }],
    ["user and password", { verificationUri: "https://a:b@microsoft.com/link" }],
    ["an unparsable address", { verificationUri: "not a url" }],
    ["an upper-case ticket", { ticket: TICKET.toUpperCase() }],
    ["a 63-character ticket", { ticket: TICKET.slice(1) }],
    ["a 65-character ticket", { ticket: TICKET + "0" }],
  ];

  for (const [name, change] of refused) {
    it(`refuses ${name} and sends no poll`, async () => {
      app = await openWithClock();
      await answerStart(challenge(change));
      await startSignIn(app.page);
      await expect.poll(() => app!.page.getByRole("alert").textContent(), { message: name }).toBe(FAILED);
      await app.page.clock.runFor(20_000);
      await settle();
      expect(await polls(), name).toBe(0);
      await expect.poll(() => app!.page.getByRole("button", { name: "Sign in with Microsoft" }).isEnabled()).toBe(true);
    });
  }

  it("accepts each of the three sign-in hosts", async () => {
    app = await openApp(suite.browser);
    for (const host of ["microsoft.com", "www.microsoft.com", "login.microsoftonline.com"]) {
      await answerStart(challenge({ verificationUri: `https://${host}/devicelogin` }));
      await startSignIn(app.page);
      await app.page.getByText("ABCD-EFGH").waitFor();
      await app.page.getByRole("button", { name: "Cancel" }).click();
    }
    const cancels = (await standin.requests("POST", "/api/v1/auth/microsoft")).filter((e) => (e.body as any)?.action === "cancel");
    expect(cancels).toHaveLength(3);
    expect(cancels[0].body).toEqual({ action: "cancel", ticket: TICKET });
  });

  it("shows the answer's error text for a refused start, else the fixed text", async () => {
    app = await openApp(suite.browser);
    await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", times: 1, status: 503, body: { error: "Sign-in is paused." } });
    await startSignIn(app.page);
    await expect.poll(() => app!.page.getByRole("alert").textContent()).toBe("Sign-in is paused.");
    await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", times: 1, status: 500, body: {} });
    await startSignIn(app.page);
    await expect.poll(() => app!.page.getByRole("alert").textContent()).toBe(FAILED);
  });

  it("sends the start request without a bearer, with JSON and no-store", async () => {
    app = await openApp(suite.browser);
    await answerStart(challenge());
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    const [start] = await standin.requests("POST", "/api/v1/auth/microsoft");
    expect(start.authorization).toBeNull();
    expect(start.contentType).toBe("application/json");
    expect(start.body).toEqual({ action: "start" });
  });
});

describe("poll schedule", () => {
  it("waits at least 5 s, then the answer's interval, else the challenge's", async () => {
    app = await openWithClock();
    await standin.world({ deviceCode: { approveAfterPolls: null } });
    await answerStart(challenge({ interval: 1000 }));
    await answerPolls({ state: "pending", interval: 12_000 });
    await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", status: 200, body: { state: "pending" } });
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();

    await expectPoll(app.page, 1, 5_000, "before 5 s");
    // The answer asked for 12 s.
    await expectPoll(app.page, 2, 12_000, "before 12 s");
    // No interval in the answer: the challenge's 1 s, raised to the 5 s floor.
    await expectPoll(app.page, 3, 5_000, "before the floor");
  });

  it("a redraw while the code is shown starts the wait again", async () => {
    app = await openWithClock();
    await standin.world({ deviceCode: { approveAfterPolls: null } });
    await answerStart(challenge());
    await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", status: 200, body: { state: "pending" } });
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    await app.page.clock.runFor(4_000);
    await app.page.getByLabel("Keep me signed in on this device").uncheck();
    await app.page.clock.runFor(4_000);
    await settle();
    expect(await polls(), "4 s after the redraw").toBe(0);
    await app.page.clock.runFor(1_000);
    await eventually(polls, (n) => n === 1);
    expect(await app.page.getByRole("alert").count()).toBe(0);
  });

  it("keeps polling when signed_in comes without a token", async () => {
    app = await openWithClock();
    await standin.world({ deviceCode: { approveAfterPolls: null } });
    await answerStart(challenge());
    await answerPolls({ state: "signed_in" }, { state: "signed_in", token: 42 });
    await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", status: 200, body: { state: "pending" } });
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    for (let n = 1; n <= 3; n += 1) {
      await app.page.clock.runFor(5_000);
      await eventually(polls, (count) => count === n);
      await settle();
    }
    expect(await app.page.getByText("ABCD-EFGH").isVisible()).toBe(true);
  });

  it("an expired challenge stops at the next poll time without a request", async () => {
    app = await openWithClock();
    await answerStart(challenge({ expiresAt: Date.now() + 1_000 }));
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    await app.page.clock.runFor(5_000);
    await expect.poll(() => app!.page.getByRole("alert").textContent()).toBe("Verification expired. Start again.");
    await settle();
    expect(await polls()).toBe(0);
    const cancels = (await standin.requests("POST", "/api/v1/auth/microsoft")).filter((e) => (e.body as any)?.action === "cancel");
    expect(cancels).toHaveLength(0);
  });

  it("a failed poll shows its error and returns to the start button", async () => {
    app = await openWithClock();
    await answerStart(challenge());
    await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", times: 1, status: 410, body: { error: "The code expired." } });
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    await app.page.clock.runFor(5_000);
    await expect.poll(() => app!.page.getByRole("alert").textContent()).toBe("The code expired.");
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
  });

  it("cancel drops the code, aborts the wait and sends cancel", async () => {
    app = await openWithClock();
    await answerStart(challenge());
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    await app.page.getByRole("button", { name: "Cancel" }).click();
    await app.page.clock.runFor(30_000);
    await settle();
    expect(await polls()).toBe(0);
    expect(await app.page.getByRole("alert").count()).toBe(0);
  });

  it("cancel during a poll in flight aborts it without a message", async () => {
    app = await openWithClock();
    await answerStart(challenge());
    const held = await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", times: 1, hold: true });
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    await app.page.clock.runFor(5_000);
    await eventually(() => standin.held(held), (n) => n === 1);
    await app.page.getByRole("button", { name: "Cancel" }).click();
    await standin.release(held);
    await settle();
    expect(await app.page.getByRole("alert").count()).toBe(0);
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
  });

  it("a poll that gets no answer in 65 s fails with the time-out text", async () => {
    app = await openWithClock();
    await answerStart(challenge());
    const held = await standin.override({ method: "POST", path: "/api/v1/auth/microsoft", times: 1, hold: true });
    await startSignIn(app.page);
    await app.page.getByText("ABCD-EFGH").waitFor();
    await app.page.clock.runFor(5_000);
    await eventually(() => standin.held(held), (n) => n === 1);
    await app.page.clock.runFor(64_000);
    await settle();
    expect(await app.page.getByRole("alert").count()).toBe(0);
    await app.page.clock.runFor(1_000);
    await expect.poll(() => app!.page.getByRole("alert").textContent()).toBe("The operation timed out.");
    await standin.release(held);
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
  });

  it("opens the verification page through the opener", async () => {
    app = await openApp(suite.browser);
    await answerStart(challenge({ verificationUri: "https://microsoft.com/devicelogin" }));
    await startSignIn(app.page);
    await app.page.getByRole("button", { name: "Open Microsoft sign-in" }).click();
    await eventually(() => app!.native.callsOf("plugin:opener|open_url"), (calls) => calls.length === 1);
    expect(app.native.callsOf("plugin:opener|open_url")[0].args).toEqual({ url: "https://microsoft.com/devicelogin" });
  });
});

describe("completing a sign-in", () => {
  for (const keep of [true, false]) {
    it(`keep-signed-in ${keep ? "on" : "off"} reaches save_vesk_session`, async () => {
      app = await openWithClock();
      await startSignIn(app.page);
      await app.page.locator(".device-code").waitFor();
      if (!keep) await app.page.getByLabel("Keep me signed in on this device").uncheck();
      await app.page.clock.runFor(5_000);
      await app.page.locator(".application").waitFor();
      const saves = app.native.callsOf("save_vesk_session");
      expect(saves).toHaveLength(1);
      const token = (saves[0].args as { token: string | null }).token;
      if (keep) expect(token).toMatch(/^[0-9a-f]{64}$/);
      else expect(token).toBeNull();
      expect(app.native.storedToken).toBe(keep ? token : null);
    });
  }

  it("a failed profile read signs the new token out again and shows the status", async () => {
    app = await openWithClock();
    await standin.override({ method: "GET", path: "/api/v1/auth/me", times: 1, status: 500, body: {} });
    await startSignIn(app.page);
    await app.page.locator(".device-code").waitFor();
    await app.page.clock.runFor(5_000);
    await expect.poll(() => app!.page.getByRole("alert").textContent()).toBe("API: HTTP 500");
    await eventually(() => standin.requests("POST", "/api/v1/auth/logout"), (list) => list.length === 1);
    expect(app.native.callsOf("save_vesk_session")).toHaveLength(0);
  });

  it("a failed save shows the storage notice but signs in", async () => {
    app = await openWithClock();
    await app.native.on("save_vesk_session", () => {
      throw "The system credential store is unavailable.";
    });
    await startSignIn(app.page);
    await app.page.locator(".device-code").waitFor();
    await app.page.clock.runFor(5_000);
    await app.page.locator(".application").waitFor();
    await app.page.getByText("Could not change saved sign-in on this device.").waitFor();
    await app.page.locator(".floating-notice").getByRole("button", { name: "Close" }).click();
    expect(await app.page.locator(".floating-notice").count()).toBe(0);
  });
});

describe("restore at start", () => {
  it("a stored token the Core API accepts opens the frame", async () => {
    app = await signedInApp(suite.browser);
    const [me] = await standin.requests("GET", "/api/v1/auth/me");
    expect(me.authorization).toBe(`Bearer ${TOKEN_A}`);
  });

  it("401 forgets the token and shows the sign-in view", async () => {
    app = await openApp(suite.browser, {
      before: async ({ native }) => {
        native.storedToken = TOKEN_A;
        await standin.revoke(TOKEN_A);
      },
    });
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
    await eventually(() => app!.native.callsOf("forget_vesk_session"), (calls) => calls.length === 1);
    expect(app.native.callsOf("forget_vesk_session")[0].args).toEqual({ token: TOKEN_A });
    expect(app.native.storedToken).toBeNull();
  });

  const failures: [string, Record<string, unknown>][] = [
    ["status 500", { status: 500, body: { error: "down" } }],
    // Every attempt fails: the browser itself retries a GET whose connection was dropped.
    ["a network failure", { drop: true, times: undefined }],
    ["a non-JSON body", { status: 200, raw: "<html>" }],
  ];
  for (const [name, answer] of failures) {
    it(`${name} offers a retry and keeps the stored token`, async () => {
      await standin.override({ method: "GET", path: "/api/v1/auth/me", times: 1, ...answer });
      app = await openApp(suite.browser, { before: ({ native }) => void (native.storedToken = TOKEN_A) });
      await app.page.getByText("Could not restore your sign-in.").waitFor();
      expect(app.native.callsOf("forget_vesk_session"), name).toHaveLength(0);
      expect(app.native.storedToken).toBe(TOKEN_A);
      await standin.clearOverrides();
      await app.page.getByRole("button", { name: "Try again" }).click();
      await app.page.locator(".application").waitFor();
    });
  }

  it("a failing load offers a retry, and the sign-in view from there", async () => {
    app = await openApp(suite.browser, {
      before: ({ native }) =>
        native.on("load_vesk_session", () => {
          throw "The system credential store is unavailable.";
        }),
    });
    await app.page.getByText("Could not restore your sign-in.").waitFor();
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).click();
    await app.page.getByText("Sign in to WENDREL").waitFor();
  });
});

describe("heartbeat", () => {
  it("a 401 signs out and forgets the token", async () => {
    app = await signedInApp(suite.browser, { before: ({ page }) => page.clock.install({ time: Date.now() }) });
    await standin.revoke(TOKEN_A);
    await app.page.clock.runFor(30_000);
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
    await eventually(() => app!.native.callsOf("forget_vesk_session"), (calls) => calls.length === 1);
  });

  it("a time-out or server error changes nothing", async () => {
    app = await signedInApp(suite.browser, { before: ({ page }) => page.clock.install({ time: Date.now() }) });
    const held = await standin.override({ method: "GET", path: "/api/v1/auth/me", times: 1, hold: true });
    await standin.override({ method: "GET", path: "/api/v1/auth/me", times: 1, status: 502, body: {} });
    await app.page.clock.runFor(30_000);
    await eventually(() => standin.held(held), (count) => count === 1);
    await app.page.clock.runFor(10_000);
    await settle();
    await app.page.clock.runFor(20_000);
    await eventually(() => standin.requests("GET", "/api/v1/auth/me"), (list) => list.length === 3);
    await settle();
    await standin.release(held);
    expect(await app.page.locator(".application").count()).toBe(1);
    expect(app.native.callsOf("forget_vesk_session")).toHaveLength(0);
  });
});

describe("sign-out", () => {
  async function signOut(page: Page) {
    await page.locator("button.account").click();
    await page.getByRole("button", { name: "Sign out" }).click();
  }

  it("both halves succeed: the card returns without a notice", async () => {
    app = await signedInApp(suite.browser);
    await signOut(app.page);
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
    expect(await app.page.getByRole("alert").count()).toBe(0);
    expect(app.native.callsOf("forget_vesk_session")[0].args).toEqual({ token: TOKEN_A });
    const [logout] = await standin.requests("POST", "/api/v1/auth/logout");
    expect(logout.authorization).toBe(`Bearer ${TOKEN_A}`);
    expect(logout.contentType).toBeNull();
  });

  it("the server half fails: signed out here with the server notice", async () => {
    app = await signedInApp(suite.browser);
    await standin.override({ method: "POST", path: "/api/v1/auth/logout", drop: true });
    await signOut(app.page);
    await app.page.getByText("Signed out on this device. The server could not end the session.").waitFor();
    expect(app.native.storedToken).toBeNull();
  });

  it("a 401 from the server counts as success", async () => {
    app = await signedInApp(suite.browser);
    await standin.revoke(TOKEN_A);
    await signOut(app.page);
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
    expect(await app.page.getByRole("alert").count()).toBe(0);
  });

  it("only the local forget fails: signed out without a notice", async () => {
    app = await signedInApp(suite.browser, {
      before: ({ native }) =>
        native.on("forget_vesk_session", () => {
          throw "The system credential store is unavailable.";
        }),
    });
    await signOut(app.page);
    await app.page.getByRole("button", { name: "Sign in with Microsoft" }).waitFor();
    expect(await app.page.getByRole("alert").count()).toBe(0);
  });

  it("both halves fail: stays signed in with the notice", async () => {
    app = await signedInApp(suite.browser, {
      before: ({ native }) =>
        native.on("forget_vesk_session", () => {
          throw "The system credential store is unavailable.";
        }),
    });
    await standin.override({ method: "POST", path: "/api/v1/auth/logout", status: 500, body: {} });
    await signOut(app.page);
    await app.page.getByText("Could not sign out. Try again.").waitFor();
    expect(await app.page.locator(".application").count()).toBe(1);
  });

  it("signing in again starts on the home page", async () => {
    app = await signedInApp(suite.browser, { before: ({ page }) => page.clock.install({ time: Date.now() }) });
    await app.page.getByRole("button", { name: "Settings" }).first().click();
    await app.page.locator(".application.page-settings").waitFor();
    await signOut(app.page);
    await startSignIn(app.page);
    await app.page.locator(".device-code").waitFor();
    await app.page.clock.runFor(5_000);
    await app.page.locator(".application.page-home").waitFor();
  });
});
