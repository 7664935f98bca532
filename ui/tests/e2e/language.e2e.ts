// The interface in Czech, a language other than English, as the player's stored preference chooses
// it: every page opened through its Czech control shows its Czech heading and texts, and no text on
// screen (text, accessible name, placeholder or tooltip) is an English text of the translation table
// whose Czech differs. The expected Czech is written out here, so a translation that is lost or
// falls back to English fails as well as a text that skips the table.
import type { Page } from "playwright-core";
import { describe, expect, it } from "vitest";
import { translations } from "../../src/i18n";
import { signedInApp, type App } from "./support/harness";
import { browserSuite } from "./support/suite";

const suite = browserSuite();
const { standin } = suite;
let app: App | null = null;

// Texts that Czech writes as English does, and the seeded own server's description, which comes
// from the Core API as it stands and happens to be a text of the table too.
const SAME_IN_CZECH = new Set(["Server chat", "Vanilla", "Online", "Offline", "Modpack", "Beyond the known world"]);

// Every text a player meets on the page: shown text nodes, and the names, placeholders and tooltips
// of shown elements.
function shownTexts(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const shown = (e: Element) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
    const texts = new Set<string>();
    const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
    for (let node = walker.nextNode(); node; node = walker.nextNode()) {
      const text = node.textContent?.trim();
      if (text && node.parentElement && shown(node.parentElement)) texts.add(text);
    }
    for (const element of document.body.querySelectorAll("[aria-label], [placeholder], [title]")) {
      if (!shown(element)) continue;
      for (const name of ["aria-label", "placeholder", "title"]) {
        const value = element.getAttribute(name)?.trim();
        if (value) texts.add(value);
      }
    }
    return [...texts];
  });
}

async function untranslated(page: Page): Promise<string[]> {
  return (await shownTexts(page)).filter((text) => Object.hasOwn(translations, text) && !SAME_IN_CZECH.has(text));
}

const inMenu = (item: string) => async (page: Page) => {
  await page.locator("button.account").click();
  await page.locator(".dropdown").getByRole("button", { name: item, exact: true }).click();
};
const inBar = (item: string) => (page: Page) => page.locator(".community-bar").getByRole("button", { name: item }).click();
const press = (name: string) => (page: Page) => page.getByRole("button", { name, exact: true }).first().click();

describe("the interface in Czech", () => {
  it("every page through its Czech control, in Czech, with no English text of the table on screen", async () => {
    await standin.world({ preferences: { "acc-1": { language: "cs-CZ" } } });
    app = await signedInApp(suite.browser);
    const page = app.page;
    await expect.poll(() => page.evaluate(() => document.documentElement.lang)).toBe("cs-CZ");
    await page.locator(".wd-card").first().waitFor();
    const walk: [string, (page: Page) => Promise<void>, string, string[]][] = [
      ["home", async () => undefined, "Poltaru", ["Přehled", "Aktualizace", "Tikety", "Nahlášení", "Nábor", "Server chat", "Hrát",
        "Nejnovější aktualizace", "Všechny aktualizace", "Vaše statistiky na serveru", "Odehraný čas", "Vytěžené bloky",
        "Ušlá vzdálenost", "Zobrazit profil hráče", "Přidat server"]],
      ["updates", press("Aktualizace"), "Aktualizace", ["Hledat v novinkách"]],
      ["tickets", inBar("Tikety"), "Moje tikety", ["Nový tiket", "Hledat v tiketech", "Všechny stavy"]],
      ["reports", inBar("Nahlášení"), "Moje nahlášení", ["Nahlásit hráče", "Hledat v nahlášeních"]],
      ["recruitment", inBar("Nábor"), "Nábor", ["Volné pozice"]],
      ["chat", inBar("Server chat"), "Server chat", ["Napište zprávu…", "Odeslat"]],
      ["settings", (p) => p.locator(".header-actions .icon-button").click(), "Nastavení", ["Jazyk", "Vzhled", "Aktivní pozadí", "Výchozí"]],
      ["profile", inMenu("Můj profil"), "Můj profil", ["Údaje o účtu", "Jméno v Minecraftu", "Hodnost", "E-mail", "Jazyk",
        "Herní aktivita na Cindralu", "Odchod", "Příchod"]],
      ["partner", inMenu("Partnerský portál"), "Wendrel Partner Portal", ["Vaše servery", "Zaregistrovat server"]],
      ["register-server", press("Zaregistrovat server"), "Základní informace", ["Pokračovat"]],
    ];
    const found: Record<string, string[]> = {};
    for (const [name, open, heading, texts] of walk) {
      await open(page);
      await page.locator("main h1, main h2", { hasText: heading }).first().waitFor();
      // The page's last text has come (a module loads, data arrives) before the page is read.
      await expect.poll(async () => (await shownTexts(page)).join("\n"), { message: name }).toContain(texts.at(-1));
      const everything = (await shownTexts(page)).join("\n");
      const missing = texts.filter((wanted) => !everything.includes(wanted));
      const english = await untranslated(page);
      if (missing.length > 0 || english.length > 0) found[name] = [...missing.map((m) => `missing "${m}"`), ...english.map((e) => `English "${e}"`)];
    }
    expect(found).toEqual({});
  });
});
