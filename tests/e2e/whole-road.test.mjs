// The whole system as a player meets it: the loopback build of PoltaruVesk (the real interface,
// dispatcher, keyring and installer) driven through WebKitWebDriver, against the stand-in Core API
// and the fixture universe on loopback TLS. The steps build on each other and run in order:
// sign-in, every page at the window's two sizes (its heading, texts, controls, fields, text-field
// colours and picture), RAM and the stored sign-in across a restart, the managed install with its
// progress, play and stop, closing the window while the game runs, signing out, and at the end no
// trace of the game's access token outside the game.
// Run through tests/e2e/run.sh (its own X server, home, D-Bus session and keyring).
import { after, before, describe, test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createPublicKey, verify } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, readdirSync, realpathSync, writeFileSync } from "node:fs";
import { join, relative } from "node:path";
import { fileURLToPath } from "node:url";
import { createStandin } from "../standin/server.mjs";
import { buildUniverse } from "./fixture/universe.mjs";
import { startUniverseServer } from "./fixture/server.mjs";
import { WebDriver } from "./support/webdriver.mjs";
import { PAGES as WANTED, SIGNED_OUT, pageProblems } from "./support/pages.mjs";
import { SAME_PICTURE, alikePairs, decodePng, imageVariety, pictureDistance, rectColours } from "./support/png.mjs";
import { filesHolding, processAlive, processes, processesHolding, processesOf } from "./support/processes.mjs";

const repo = fileURLToPath(new URL("../../", import.meta.url));
const build = join(repo, "build-loopback");
const referenceDir = join(repo, "tests/e2e/reference");
const outputDir = join(repo, "tests/e2e/output");
const updateReferences = process.env.VESK_E2E_UPDATE_REFERENCES === "1";
const scratch = process.env.VESK_E2E_SCRATCH;
const home = process.env.HOME;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Waits until `check` answers a truthy value (polled); answers it.
async function until(check, { timeout = 30_000, what = "a condition" } = {}) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(150);
  }
}

function debianJava17() {
  const folder = readdirSync("/usr/lib/jvm").find((name) => /^java-17-openjdk-[a-z0-9]+$/.test(name));
  assert.ok(folder, "Debian's Java 17 (openjdk-17-jdk) is not installed");
  return join("/usr/lib/jvm", folder);
}

// The fake game and the launcher's bootstrap class, compiled for Java 17.
function fakeGameClasses(java17) {
  const out = join(scratch, "classes");
  mkdirSync(out, { recursive: true });
  execFileSync(join(java17, "bin/javac"), [
    "--release", "17", "-d", out,
    join(repo, "tests/e2e/fixture/java/net/fabricmc/loader/impl/launch/knot/KnotClient.java"),
    join(repo, "src/runtime/java/PoltaruGameBootstrap.java"),
  ]);
  const classes = {};
  const visit = (folder) => {
    for (const name of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, name.name);
      if (name.isDirectory()) visit(path);
      else classes[relative(out, path)] = readFileSync(path);
    }
  };
  visit(out);
  return classes;
}

// The pins config/loopback/vesk/deployment.hpp carries.
function compiledPins() {
  const header = readFileSync(join(repo, "config/loopback/vesk/deployment.hpp"), "utf8");
  const value = (name) => new RegExp(`${name} =\\s*"([0-9a-f]+)"`).exec(header)?.[1];
  return {
    versionDocumentSha1: value("version_document_sha1"),
    alternateVersionDocumentSha1: value("alternate_version_document_sha1"),
    fabricProfileSha256: value("fabric_profile_sha256"),
    fabricLoaderLibrarySha256: value("fabric_loader_library_sha256"),
  };
}

const state = {};

async function openWindow() {
  state.session = await state.driver.open(state.program, ["--automation"]);
  await state.session.waitFor("return document.readyState === 'complete' && document.body.innerText.length > 0", { what: "the first page" });
  return state.session;
}

function appProcesses() {
  return processesOf(state.program, Buffer.from(`HOME=${home}\0`));
}

async function closeWindow() {
  const pids = appProcesses().map((p) => p.pid);
  assert.ok(pids.length > 0, "the program's process is found");
  await state.session.closeWindow();
  await state.session.delete();
  await until(() => pids.every((pid) => !processAlive(pid)), { timeout: 30_000, what: "the program to end with its window" });
}

async function settle(session) {
  await session.executeAsync("const done = arguments[0]; document.fonts.ready.then(() => setTimeout(done, 600));");
}

// The shell's page id, or the portal's variant by its heading.
async function pageId(session) {
  return session.execute(`const portal = document.querySelector('.wd-partner');
    if (portal) {
      const title = portal.querySelector('h1')?.innerText.trim();
      const part = title === 'Wendrel Partner Portal' ? portal.querySelector('h2')?.innerText.trim() : null;
      return 'portal: ' + title + (part ? ' / ' + part : '');
    }
    const c = [...(document.querySelector('.application')?.classList ?? [])].find((n) => n.startsWith('page-'));
    return c ? c.slice(5) : null;`);
}

// Window sizes the pages are looked at in: the configured size and the smallest the window allows.
const SIZES = [
  { width: 1280, height: 900, suffix: "" },
  { width: 780, height: 650, suffix: "@780x650" },
];

// The reviewed pictures, read once.
let reviewed = null;
function references() {
  reviewed ??= readdirSync(referenceDir)
    .filter((name) => name.endsWith(".png"))
    .map((name) => ({ name: name.slice(0, -4), image: decodePng(readFileSync(join(referenceDir, name))) }));
  return reviewed;
}

async function checkPage(session, name, want) {
  let problems = [];
  try {
    await until(async () => {
      problems = await session.execute(`return (${pageProblems})(arguments[0]);`, [want]);
      return problems.length === 0;
    }, { timeout: 20_000, what: name });
  } catch {
    assert.fail(`${name}: ${problems.join("; ")}`);
  }
}

// The picture check: same size as the reviewed picture, not blank, within SAME_PICTURE of its own
// reviewed picture and farther than that from every other one of its size, and every visible
// select's text readable against its background.
async function checkPicture(session, name) {
  await settle(session);
  const shot = await session.screenshot();
  mkdirSync(outputDir, { recursive: true });
  writeFileSync(join(outputDir, `${name}.png`), shot);
  const image = decodePng(shot);
  const variety = imageVariety(image);
  assert.ok(variety.nonBackground > 0.02 && variety.colours > 12, `${name}: the page looks blank (${JSON.stringify(variety)})`);

  const selects = await session.execute(`return [...document.querySelectorAll('select')]
      .map((s) => ({ r: s.getBoundingClientRect(), text: s.selectedOptions[0]?.textContent ?? '' }))
      .filter(({ r }) => r.width > 24 && r.height > 12 && r.bottom > 0 && r.top < innerHeight && r.right > 0 && r.left < innerWidth)
      .map(({ r, text }) => ({ x: r.x, y: r.y, width: r.width, height: r.height, text }));`);
  const ratio = (await session.execute("return window.devicePixelRatio")) || 1;
  for (const select of selects.filter((s) => s.text.trim() !== "")) {
    // The text area: inside the border, left of the arrow.
    const inset = 4;
    const rect = {
      x: (select.x + inset) * ratio,
      y: (select.y + inset) * ratio,
      width: Math.max(1, select.width * 0.7 - inset) * ratio,
      height: Math.max(1, select.height - 2 * inset) * ratio,
    };
    const colours = rectColours(image, rect);
    assert.ok(colours && colours.contrast >= 3,
      `${name}: the select showing "${select.text}" is unreadable: text ${colours?.text} on ${colours?.background} (contrast ${colours?.contrast.toFixed(2)})`);
  }

  const reference = join(referenceDir, `${name}.png`);
  if (updateReferences) {
    mkdirSync(referenceDir, { recursive: true });
    writeFileSync(reference, shot);
    return;
  }
  assert.ok(existsSync(reference), `${name}: no reviewed picture in tests/e2e/reference (run with VESK_E2E_UPDATE_REFERENCES=1 and review it)`);
  const kept = references().find((other) => other.name === name).image;
  assert.deepEqual([image.width, image.height], [kept.width, kept.height], `${name}: size differs from the reviewed picture`);
  const own = pictureDistance(image, kept);
  assert.ok(own <= SAME_PICTURE, `${name}: ${(own * 100).toFixed(1)} % of the picture differs from the reviewed one (tests/e2e/output/${name}.png)`);
  for (const other of references()) {
    if (other.name === name || other.image.width !== image.width || other.image.height !== image.height) continue;
    const distance = pictureDistance(image, other.image);
    assert.ok(distance > SAME_PICTURE, `${name}: the screenshot passes as ${other.name} too (${(distance * 100).toFixed(1)} % differs)`);
  }
}

// Text fields as the palette draws them: [page, field, text, background, border], read from the
// computed style of WebKitGTK and, for the background, from the screenshot's pixels inside the field.
const FIELD_COLOURS = {
  home: [[".wd-search input", "rgb(239, 237, 245)", "rgba(0, 0, 0, 0)", null], [".wd-search", null, "rgb(26, 27, 36)", "rgba(255, 255, 255, 0.086)"]],
  settings: [[".game-memory input", "rgb(239, 237, 245)", "rgb(16, 17, 22)", "rgba(255, 255, 255, 0.082)"]],
  "partner-server-settings": [[".wd-partner input[type=text], .wd-partner input:not([type])", "rgb(239, 237, 245)", "rgb(16, 17, 22)", "rgba(255, 255, 255, 0.15)"]],
};

async function checkFieldColours(session, name, fields) {
  const ratio = (await session.execute("return window.devicePixelRatio")) || 1;
  for (const [selector, text, background, border] of fields) {
    const drawn = await session.execute(`const e = [...document.querySelectorAll(arguments[0])].find((f) => f.getClientRects().length > 0);
      if (!e) return null;
      e.scrollIntoView({ block: 'center' });
      const s = getComputedStyle(e);
      const r = e.getBoundingClientRect();
      return { text: s.color, background: s.backgroundColor, border: s.borderTopColor, borderWidth: s.borderTopWidth,
        rect: { x: r.x, y: r.y, width: r.width, height: r.height } };`, [selector]);
    assert.ok(drawn, `${name}: no ${selector}`);
    const want = { text: text ?? drawn.text, background, border: border ?? drawn.border };
    assert.deepEqual({ text: drawn.text, background: drawn.background, border: drawn.border }, want, `${name}: colours of ${selector}`);
    const opaque = /^rgb\((\d+), (\d+), (\d+)\)$/.exec(background);
    if (!opaque) continue;
    const shot = decodePng(await session.screenshot());
    // The most common colour inside the border is the field's own background, as drawn.
    const inset = 3;
    const colours = rectColours(shot, {
      x: (drawn.rect.x + inset) * ratio,
      y: (drawn.rect.y + inset) * ratio,
      width: (drawn.rect.width - 2 * inset) * ratio,
      height: (drawn.rect.height - 2 * inset) * ratio,
    });
    const expected = opaque.slice(1).map(Number);
    assert.ok(colours && colours.background.every((c, i) => Math.abs(c - expected[i]) <= 8),
      `${name}: ${selector} is drawn on ${colours?.background}, not ${background}`);
  }
}

describe("the whole system in the real window", () => {
  before(async () => {
    assert.ok(scratch && home, "run through tests/e2e/run.sh");
    state.program = realpathSync(join(build, "src/app/PoltaruVesk"));
    state.deployment = JSON.parse(readFileSync(join(build, "loopback/deployment.json"), "utf8"));
    const java17 = debianJava17();
    state.universe = buildUniverse({ java17: join(java17, "bin/java"), classes: fakeGameClasses(java17) });
    state.downloads = await startUniverseServer({
      port: state.deployment.downloadPort,
      folder: state.deployment.folder,
      files: state.universe.files,
      bytesPerSecond: 8 * 1024 * 1024,
    });
    state.standin = await createStandin({
      port: state.deployment.coreApiPort,
      launchDocumentKey: readFileSync(join(state.deployment.folder, "launch-document.key"), "utf8"),
    });
    const world = state.standin.state.world;
    // The approved game of this build; sign-in approved at the first poll, polled every second.
    world.release.installedProfile = { minecraftVersion: "26.3", fabricVersion: "0.20.1" };
    world.deviceCode.interval = 1000;
    // The signed-in player administers the platform, so the account menu offers its page.
    world.accounts.find((account) => account.id === world.deviceCode.account).admin = true;
    state.accessToken = world.game.accessToken;
    state.driver = await WebDriver.start(process.env);
  });

  after(async () => {
    await state.session?.delete();
    await state.driver?.stop();
    await state.standin?.close();
    await state.downloads?.close();
  });

  test("the loopback deployment carries the fixture universe's pins", () => {
    assert.deepEqual(compiledPins(), state.universe.pins);
  });

  test("the picture check tells every two reviewed pictures of one size apart", () => {
    const kept = references();
    assert.ok(kept.length >= 2 * PAGES.length + 2, `reviewed pictures: ${kept.map((k) => k.name).join(", ")}`);
    assert.deepEqual(alikePairs(kept), []);
  });

  test("the program says it is a loopback build", async () => {
    const child = spawn(state.program, [], { env: process.env, stdio: ["ignore", "ignore", "pipe"] });
    let said = "";
    child.stderr.on("data", (data) => {
      said += data;
    });
    try {
      await until(() => said.includes("loopback build"), { timeout: 20_000, what: "the start line" });
    } finally {
      child.kill("SIGTERM");
      await new Promise((resolve) => (child.exitCode === null ? child.once("exit", resolve) : resolve()));
    }
    assert.match(said, /loopback build \(tests only\): Core API http:\/\/127\.0\.0\.1:\d+/);
  });

  test("start: the sign-in card", async () => {
    const session = await openWindow();
    await checkPage(session, "signed-out", SIGNED_OUT);
    await checkPicture(session, "signed-out");
  });

  test("device-code sign-in against the stand-in", async () => {
    const session = state.session;
    await session.clickButton("Sign in with Microsoft");
    await session.waitFor("return !!document.querySelector('.application .header')", { timeout: 30_000, what: "the signed-in frame" });
    const polls = state.standin.state.log.filter((entry) => entry.path === "/api/v1/auth/microsoft" && entry.body?.action === "poll");
    assert.ok(polls.length >= 1, "the sign-in was polled");
    const signedIn = [...state.standin.state.world.sessions.entries()].filter(([token]) => !/^(.)\1{63}$/.test(token));
    assert.equal(signedIn.length, 1, "one new sign-in session");
    state.signInToken = signedIn[0][0];
  });

  // Every page, opened through its own control, with what makes it itself on screen.
  const openFromMenu = (item) => async (session) => {
    await session.click("button.account");
    await session.clickButton(item);
  };
  const openFromBar = (bar, item) => async (session) => {
    const buttons = await session.findAll(`${bar} button`);
    const names = await session.execute(`return [...document.querySelectorAll(arguments[0])].map((b) => b.innerText.trim())`, [`${bar} button`]);
    const index = names.findIndex((name) => name.startsWith(item));
    assert.ok(index >= 0, `no "${item}" in ${bar}: ${JSON.stringify(names)}`);
    await session.clickElement(buttons[index]);
  };
  const backHome = async (session) => {
    await session.clickButton("Back");
    await session.waitFor("return !!document.querySelector('.application .header')", { what: "the frame after Back" });
  };
  const PAGES = [
    { page: "home", open: (session) => session.click(".wordmark") },
    { page: "updates", open: openFromBar(".main-nav", "Updates") },
    { page: "tickets", open: openFromBar(".community-bar", "Tickets") },
    { page: "reports", open: openFromBar(".community-bar", "Reports") },
    { page: "recruitment", open: openFromBar(".community-bar", "Recruitment") },
    { page: "chat", open: openFromBar(".community-bar", "Server chat") },
    { page: "settings", open: (session) => session.click(".header-actions .icon-button") },
    { page: "profile", open: openFromMenu("My profile") },
    { page: "partner", open: openFromMenu("Partner Portal") },
    { page: "partner-server", open: (session) => session.clickButton("Lumen Isles · draft") },
    { page: "partner-server-settings", open: (session) => session.clickButton("Server settings"), leave: backHome },
    { page: "platform-admin", open: openFromMenu("Platform Admin"), leave: backHome },
    { page: "register-server", open: async (session) => {
      await session.click(".wordmark");
      await session.clickButton("Add server");
    }, leave: backHome },
  ];
  // The shell's pages and the portal's variants the walk must meet, each once.
  const EVERY_PAGE = ["home", "updates", "tickets", "reports", "recruitment", "chat", "settings", "profile",
    "portal: Wendrel Partner Portal", "portal: Wendrel Partner Portal / Lumen Isles", "portal: Wendrel Platform Admin",
    "portal: Wendrel Partner Portal / Basic information"];

  for (const size of SIZES) {
    test(`every page at ${size.width}×${size.height}: its heading, texts, controls and fields, and its own picture`, async () => {
      assert.deepEqual(PAGES.map(({ page }) => page), Object.keys(WANTED), "the walk opens every page of tests/e2e/support/pages.mjs");
      const session = state.session;
      await session.command("POST", "/window/rect", { width: size.width, height: size.height });
      await session.waitFor(`return innerWidth === ${size.width} && innerHeight === ${size.height}`, { what: "the window size" });
      // Every page is looked at even when an earlier one fails.
      const failures = [];
      const seen = new Set();
      for (const { page, open, leave } of PAGES) {
        const name = `page-${page}${size.suffix}`;
        try {
          await open(session);
          await checkPage(session, name, WANTED[page]);
          seen.add(await pageId(session));
          await checkPicture(session, name);
          if (FIELD_COLOURS[page]) await checkFieldColours(session, name, FIELD_COLOURS[page]);
        } catch (error) {
          failures.push(error.message);
        }
        if (leave) await leave(session).catch((error) => failures.push(`${name}, leaving: ${error.message}`));
      }
      await session.click(".wordmark");
      assert.deepEqual(failures, []);
      assert.deepEqual([...seen].sort(), [...EVERY_PAGE].sort());
    });
  }

  test("the window's title names the loopback build", () => {
    const tree = execFileSync("xwininfo", ["-root", "-tree"], { encoding: "utf8" });
    assert.ok(tree.includes('"Wendrel Vesk · loopback"'), `no window titled "Wendrel Vesk · loopback":\n${tree}`);
  });

  test("RAM saved in settings", async () => {
    const session = state.session;
    await session.click(".header-actions .icon-button");
    // The field shows the stored value once the status has come (the save button is enabled then).
    await session.waitFor(
      "return [...document.querySelectorAll('button')].some((b) => !b.disabled && b.innerText.includes('Save memory setting'))",
      { timeout: 40_000, what: "the runtime status" },
    );
    assert.equal(await session.execute("return document.querySelector('.game-memory input').value"), "4096", "the default RAM");
    // Typed as a player types; a key press the page had not taken yet is typed again.
    let typed = null;
    for (let attempt = 0; attempt < 3 && typed !== "6144"; attempt += 1) {
      await session.type(".game-memory input", "6144");
      typed = await session
        .waitFor("return document.querySelector('.game-memory input').value === '6144' ? '6144' : null", { timeout: 3_000, what: "the typed RAM" })
        .catch(() => session.execute("return document.querySelector('.game-memory input').value"));
    }
    assert.equal(typed, "6144", "the typed RAM");
    await session.clickButton("Save memory setting");
    await until(async () => (await session.invoke("runtime_status")).ramMb === 6144, { what: "the RAM to be saved" });
  });

  test("a restart keeps the stored sign-in and the RAM", async () => {
    await closeWindow();
    const session = await openWindow();
    await session.waitFor("return !!document.querySelector('.application .header')", { timeout: 30_000, what: "the signed-in frame without a new sign-in" });
    const starts = state.standin.state.log.filter((entry) => entry.path === "/api/v1/auth/microsoft" && entry.body?.action === "start");
    assert.equal(starts.length, 1, "no second sign-in");
    await session.click(".header-actions .icon-button");
    await session.waitFor("return document.querySelector('.game-memory input')?.value === '6144'", { what: "the RAM after the restart" });
    await session.click(".wordmark");
  });

  const playButton = "const b = document.querySelector('.play-button'); return b ? { text: b.innerText.trim(), disabled: b.disabled } : null;";
  const runtimeError = "return document.querySelector('.runtime-error')?.innerText ?? null";

  async function gameLog() {
    const { root } = await state.session.invoke("runtime_status");
    const logs = join(root, "logs");
    const games = existsSync(logs) ? readdirSync(logs).filter((name) => name.startsWith("game-")).sort() : [];
    if (games.length === 0) return { text: "", folder: null };
    const folder = join(logs, games.at(-1));
    const text = readdirSync(folder)
      .filter((name) => name.endsWith(".log") || name.endsWith(".txt"))
      .map((name) => readFileSync(join(folder, name), "utf8"))
      .join("\n");
    return { text, folder };
  }

  function gameProcesses() {
    return processes().filter((p) => p.state !== "Z" && p.argv.includes("PoltaruGameBootstrap") && p.environ?.includes(Buffer.from(`HOME=${home}\0`)));
  }

  async function playUntilRunning({ watchProgress }) {
    const session = state.session;
    await session.click(".wordmark");
    await session.waitFor(`${playButton.replace("return b ?", "return b && !b.disabled && b.innerText.trim() === 'Play' ?")}`, { timeout: 30_000, what: "an enabled Play button" });
    await session.click(".play-button");
    const progressLines = [];
    const end = Date.now() + 180_000;
    for (;;) {
      const button = await session.execute(playButton);
      if (button?.text === "Minecraft is running") break;
      const failure = await session.execute(runtimeError);
      assert.equal(failure, null, `the play failed; last downloads: ${JSON.stringify(state.downloads.log.slice(-6))}`);
      if (watchProgress) {
        const line = await session.execute("return [...document.querySelectorAll('.install-progress small')].map((s) => s.innerText).join(' | ') || null");
        if (line) progressLines.push(line);
      }
      assert.ok(Date.now() < end, `the game did not start (button: ${JSON.stringify(button)})`);
      await sleep(100);
    }
    return progressLines;
  }

  test("install the managed pack with progress, play: Minecraft is running", async () => {
    const progress = await playUntilRunning({ watchProgress: true });
    // Bytes, speed and the remaining bytes with their time, all moving.
    const full = progress.filter((line) => /[1-9][\d.]* MiB · [\d.]*[1-9][\d.]* MiB\/s\s+· [\d.]+ MiB · \d+ s/.test(line));
    assert.ok(full.length > 0, `no progress with bytes, speed and remaining time: ${JSON.stringify(progress.slice(-5))}`);
    const [game] = await until(() => {
      const found = gameProcesses();
      return found.length ? found : null;
    }, { what: "the game process" });
    state.game = game;
    const log = await until(async () => {
      const found = await gameLog();
      return found.text.includes("fake game: window open") ? found : null;
    }, { what: "the fake game's window" });
    assert.match(log.text, /token given/, "the game got its access token");
    assert.deepEqual(processesHolding(state.accessToken), [], "the access token is in no argument list or environment");
    const installed = state.downloads.log.filter((entry) => entry.host === "cdn.modrinth.com" && entry.status === 200);
    assert.equal(installed.length, 2, "both mods of the pack were downloaded");
  });

  test("stop: the game is asked to close, back to Play", async () => {
    const session = state.session;
    await session.click(".header-actions .icon-button");
    await session.clickButton("Stop Minecraft");
    await until(() => !processAlive(state.game.pid), { timeout: 20_000, what: "the game to end" });
    const log = await gameLog();
    assert.match(log.text, /fake game: asked to close/, "the game closed through its window, not by a kill");
    await session.click(".wordmark");
    await session.waitFor(`${playButton.replace("return b ?", "return b && b.innerText.trim() === 'Play' ?")}`, { timeout: 20_000, what: "Play again" });
  });

  test("closing the window while the game runs stops the session and asks the game to close", async () => {
    await playUntilRunning({ watchProgress: false });
    const [game] = await until(() => {
      const found = gameProcesses();
      return found.length ? found : null;
    }, { what: "the second game process" });
    const { folder } = await until(async () => {
      const found = await gameLog();
      return found.text.includes("fake game: window open") && found.folder !== null ? found : null;
    }, { what: "the second game's window" });
    assert.deepEqual(processesHolding(state.accessToken), [], "the access token is in no argument list or environment");
    await closeWindow();
    await until(() => !processAlive(game.pid), { timeout: 20_000, what: "the game to end after the window closed" });
    const text = readdirSync(folder).map((name) => {
      try {
        return readFileSync(join(folder, name), "utf8");
      } catch {
        return "";
      }
    }).join("\n");
    assert.match(text, /fake game: asked to close/, "the game was asked to close, not killed");
    state.session = null;
  });

  test("a community server's launch answer verifies with the build's launch-document key", async () => {
    const material = readFileSync(join(build, "loopback/include/vesk/loopback_material.hpp"), "utf8");
    const raw = Buffer.from(/launch_document_key = "([^"]+)"/.exec(material)[1], "base64");
    const key = createPublicKey({ key: Buffer.concat([Buffer.from("302a300506032b6570032100", "hex"), raw]), format: "der", type: "spki" });
    const answer = await fetch(`${state.deployment.coreApiOrigin}/api/v1/wendrel/servers/emberfall/launch`, {
      headers: { Authorization: `Bearer ${state.signInToken}` },
    }).then((response) => response.json());
    assert.ok(verify(null, Buffer.from(answer.document, "utf8"), key, Buffer.from(answer.signature, "base64")), "signature");
    const document = JSON.parse(answer.document);
    assert.equal(document.slug, "emberfall");
    assert.ok(document.expiresAt > Date.now() && document.expiresAt < Date.now() + 600_000, "expires within ten minutes");
  });

  test("sign out: the sign-in card again, at both sizes, and no stored sign-in after a restart", async () => {
    const session = await openWindow();
    await session.waitFor("return !!document.querySelector('.application .header')", { timeout: 30_000, what: "the signed-in frame" });
    await session.click("button.account");
    await session.clickButton("Sign out");
    await checkPage(session, "signed-out", SIGNED_OUT);
    assert.equal(state.standin.state.world.sessions.has(state.signInToken), false, "the sign-in session is ended at the Core API");
    for (const size of SIZES) {
      await session.command("POST", "/window/rect", { width: size.width, height: size.height });
      await session.waitFor(`return innerWidth === ${size.width} && innerHeight === ${size.height}`, { what: "the window size" });
      await checkPicture(session, `signed-out${size.suffix}`);
    }
    await closeWindow();
    const again = await openWindow();
    await checkPage(again, "signed-out after a restart", SIGNED_OUT);
    await closeWindow();
    state.session = null;
  });

  test("at the end the access token is in no process and no file under the data folders", () => {
    assert.deepEqual(processesHolding(state.accessToken), []);
    assert.deepEqual(filesHolding(home, state.accessToken), []);
    if (state.signInToken) assert.deepEqual(processesHolding(state.signInToken), [], "the sign-in token neither");
  });
});
