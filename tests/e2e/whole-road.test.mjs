// The whole system as a player meets it: the loopback build of PoltaruVesk (the real interface,
// dispatcher, keyring and installer) driven through WebKitWebDriver, against the stand-in Core API
// and the fixture universe on loopback TLS. The steps build on each other and run in order:
// sign-in, every page with its picture, RAM and the stored sign-in across a restart, the managed
// install with its progress, play and stop, closing the window while the game runs, and at the end
// no trace of the game's access token outside the game.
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
import { colourGrid, decodePng, imageVariety, rectColours } from "./support/png.mjs";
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

async function pageId(session) {
  return session.execute(`if (document.querySelector('.wd-partner')) return 'partner';
    const c = [...(document.querySelector('.application')?.classList ?? [])].find((n) => n.startsWith('page-'));
    return c ? c.slice(5) : null;`);
}

// The loose comparison with a reviewed WebKitGTK picture: same size, not blank, colours laid out as
// in the picture (an unstyled or blank page differs in every cell), and every visible select's
// text readable against its background.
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
  const kept = decodePng(readFileSync(reference));
  assert.deepEqual([image.width, image.height], [kept.width, kept.height], `${name}: size differs from the reviewed picture`);
  const now = colourGrid(image);
  const then = colourGrid(kept);
  const distance = now.reduce((sum, cell, i) => sum + cell.reduce((s, c, k) => s + Math.abs(c - then[i][k]), 0) / 3, 0) / now.length;
  assert.ok(distance < 28, `${name}: colours far from the reviewed picture (mean cell difference ${distance.toFixed(1)})`);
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
    await session.waitFor("return document.body.innerText.includes('Sign in to WENDREL')", { what: "the sign-in card" });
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

  test("every page opened once, each like its reviewed picture", async () => {
    const session = state.session;
    const seen = new Set();
    const visit = async (open) => {
      const before = await pageId(session);
      await open();
      const id = await until(async () => {
        const now = await pageId(session);
        return now && now !== before ? now : null;
      }, { what: "the page to change" });
      assert.ok(!seen.has(id), `${id} opened twice`);
      seen.add(id);
      await checked(`page-${id}`);
    };
    // Every page is looked at even when an earlier one fails.
    const failures = [];
    const checked = (name) => checkPicture(session, name).catch((error) => failures.push(error.message));
    await checked("page-home");
    seen.add("home");
    const navCount = (await session.findAll(".main-nav .nav")).length;
    for (let i = 0; i < navCount; i += 1) {
      const target = await session.execute(`return document.querySelectorAll('.main-nav .nav')[${i}].classList.contains('active')`);
      if (target) continue;
      await visit(async () => session.clickElement((await session.findAll(".main-nav .nav"))[i]));
    }
    const communityCount = (await session.findAll(".community-bar .subnav")).length;
    for (let i = 0; i < communityCount; i += 1) {
      await visit(async () => session.clickElement((await session.findAll(".community-bar .subnav"))[i]));
    }
    await visit(() => session.click(".header-actions .icon-button"));
    for (const item of ["My profile", "Partner Portal"]) {
      await visit(async () => {
        await session.click("button.account");
        await session.clickButton(item);
      });
    }
    // The partner portal's server editor, and its settings with the server type select.
    await session.clickButton("Lumen Isles · draft");
    await session.waitFor("return !!document.querySelector('nav[aria-label=\"Partner sections\"]')", { what: "the partner sections" });
    await checked("page-partner-server");
    await session.clickButton("Server settings");
    await session.waitFor("return !!document.querySelector('.wd-partner select')", { what: "the server settings" });
    await checked("page-partner-server-settings");
    for (let i = 0; i < 3 && !(await session.execute("return !!document.querySelector('.application')")); i += 1) {
      await session.clickButton("Back");
      await sleep(300);
    }
    await session.click(".wordmark");
    assert.ok(seen.size >= 8, `pages seen: ${[...seen].join(", ")}`);
    assert.deepEqual(failures, []);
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

  test("at the end the access token is in no process and no file under the data folders", () => {
    assert.deepEqual(processesHolding(state.accessToken), []);
    assert.deepEqual(filesHolding(home, state.accessToken), []);
    if (state.signInToken) assert.deepEqual(processesHolding(state.signInToken), [], "the sign-in token neither");
  });
});
