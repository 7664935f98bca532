// A thin W3C WebDriver client for WebKitWebDriver: start the driver on a loopback port, open a
// session that starts the program under automation, and the few commands the suite uses.
import { spawn } from "node:child_process";
import { createServer } from "node:net";

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export async function freePort() {
  const server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function request(base, method, path, body) {
  const response = await fetch(`${base}${path}`, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  let answer;
  try {
    answer = JSON.parse(text);
  } catch {
    throw new Error(`${method} ${path}: not JSON (${response.status}): ${text.slice(0, 200)}`);
  }
  if (!response.ok || answer?.value?.error) {
    const value = answer?.value ?? {};
    throw new Error(`${method} ${path}: ${value.error ?? response.status}: ${value.message ?? text.slice(0, 300)}`);
  }
  return answer.value;
}

export class WebDriver {
  static async start(env) {
    const port = await freePort();
    const child = spawn("/usr/bin/WebKitWebDriver", [`--port=${port}`], { env, stdio: ["ignore", "ignore", "inherit"] });
    const driver = new WebDriver(child, `http://127.0.0.1:${port}`);
    for (let attempt = 0; attempt < 100; attempt += 1) {
      try {
        await request(driver.base, "GET", "/status");
        return driver;
      } catch {
        await sleep(100);
      }
    }
    child.kill("SIGTERM");
    throw new Error("WebKitWebDriver did not start listening");
  }

  constructor(child, base) {
    this.child = child;
    this.base = base;
  }

  // Starts `binary` with `args` under automation and opens a session on its window.
  async open(binary, args) {
    const value = await request(this.base, "POST", "/session", {
      capabilities: { alwaysMatch: { "webkitgtk:browserOptions": { binary, args } } },
    });
    return new Session(this.base, value.sessionId);
  }

  async stop() {
    if (this.child.exitCode !== null) return;
    const ended = new Promise((resolve) => this.child.once("exit", resolve));
    this.child.kill("SIGTERM");
    await ended;
  }
}

export class Session {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.open = true;
  }

  command(method, path, body) {
    return request(this.base, method, `/session/${this.id}${path}`, body ?? (method === "POST" ? {} : undefined));
  }

  execute(script, args = []) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  // `script` gets the done callback as its last argument.
  executeAsync(script, args = []) {
    return this.command("POST", "/execute/async", { script, args });
  }

  // Polls a script until it returns a truthy value; answers that value.
  async waitFor(script, { timeout = 30_000, what = script, args = [] } = {}) {
    const end = Date.now() + timeout;
    let last = null;
    for (;;) {
      try {
        const value = await this.execute(script, args);
        if (value) return value;
        last = value;
      } catch (error) {
        last = error.message;
      }
      if (Date.now() > end) throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
      await sleep(150);
    }
  }

  async screenshot() {
    return Buffer.from(await this.command("GET", "/screenshot"), "base64");
  }

  // Closes the window; the program ends with it.
  async closeWindow() {
    await this.command("DELETE", "/window");
    this.open = false;
  }

  async delete() {
    if (!this.open) return;
    this.open = false;
    await request(this.base, "DELETE", `/session/${this.id}`).catch(() => undefined);
  }
}

// Elements by CSS selector, for real clicks and key presses.
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
Object.assign(Session.prototype, {
  async find(css) {
    const value = await this.command("POST", "/element", { using: "css selector", value: css });
    return value[ELEMENT];
  },
  async findAll(css) {
    const values = await this.command("POST", "/elements", { using: "css selector", value: css });
    return values.map((value) => value[ELEMENT]);
  },
  async click(css) {
    await this.clickElement(await this.find(css));
  },
  async clickElement(element) {
    await this.command("POST", `/element/${element}/click`);
  },
  // Replaces a field's short text by key presses (Backspace and Delete around the caret, then the
  // text), so the page sees the input events a player's typing gives (Element Clear only fires
  // "change"). No modifier keys: a held Control would turn the text into shortcuts.
  async type(css, text, erase = 12) {
    const element = await this.find(css);
    await this.command("POST", `/element/${element}/value`, { text: `${"\uE003".repeat(erase)}${"\uE017".repeat(erase)}${text}` });
  },
});
Object.assign(Session.prototype, {
  // The first visible button whose text holds `text`, clicked as a player would (a folded
  // section that holds it is unfolded first, through its summary).
  async clickButton(text) {
    const folded = await this.execute(
      `const [text] = arguments;
       const button = [...document.querySelectorAll('details:not([open]) button')].find((b) => b.textContent.includes(text));
       const summary = button?.closest('details')?.querySelector('summary');
       if (!summary) return false;
       summary.scrollIntoView({ block: 'center' });
       summary.setAttribute('data-e2e-target', '');
       return true;`,
      [text],
    );
    if (folded) await this.click("[data-e2e-target]");
    // A disabled button would swallow the click: wait until it can be pressed.
    await this.waitFor(
      `const [text] = arguments;
       const button = [...document.querySelectorAll('button')].find((b) => b.offsetParent !== null && !b.disabled && b.innerText.includes(text));
       document.querySelectorAll('[data-e2e-target]').forEach((e) => e.removeAttribute('data-e2e-target'));
       if (!button) return false;
       button.scrollIntoView({ block: 'center' });
       button.setAttribute('data-e2e-target', '');
       return true;`,
      { args: [text], timeout: 40_000, what: `an enabled button "${text}"` },
    ).catch(async (error) => {
      const found = await this.execute(
        "return [...document.querySelectorAll('button')].filter((b) => b.innerText.includes(arguments[0])).map((b) => ({ disabled: b.disabled, shown: b.offsetParent !== null }))",
        [text],
      );
      throw new Error(`${error.message}; buttons with that text: ${JSON.stringify(found)}`);
    });
    await this.click("[data-e2e-target]");
  },
  // A bridge command of the page, as the interface sends it.
  async invoke(name, args = {}) {
    const answer = await this.executeAsync(
      "const [name, args, done] = arguments; window.__VESK__.invoke(name, args).then((value) => done({ value }), (error) => done({ error: String(error) }));",
      [name, args],
    );
    if (answer.error !== undefined) throw new Error(`${name}: ${answer.error}`);
    return answer.value;
  },
});
