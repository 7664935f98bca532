import { describe, expect, it } from "vitest";
import { languages } from "./languages";
import { translate, translateLabel } from "./translate";
import { translations } from "./translations";

// The table's keys in their agreed order, ten to a line.
const expectedKeys = [
  "Wendrel Vesk update available", "Update and restart Vesk", "Close Minecraft before updating Wendrel Vesk.", "The available Vesk update changed. Try again.", "Could not update Wendrel Vesk.", "Restoring your sign-in…", "Could not restore your sign-in.", "Try again", "Keep me signed in on this device", "Could not change saved sign-in on this device.",
  "Could not sign out. Try again.", "Signed out on this device. The server could not end the session.", "Open Microsoft sign-in", "Enter this code on the Microsoft website.", "Microsoft sign-in could not be completed.", "Sign in with Microsoft", "Overview", "Updates", "Settings", "My profile",
  "Sign out", "Player", "Community", "Tickets", "Reports", "Recruitment", "Server chat", "Beyond the known world", "Explore. Build. Find your own path.", "Play",
  "Install", "Update", "Launching…", "Checking…", "Installing…", "Updating…", "Minecraft is running", "JVM test is running", "Server online", "Players online",
  "Server offline", "Server status unavailable", "Game package could not be verified.", "Prepare the POLTARU 26.3 profile in Minecraft Launcher.", "Launching from Vesk is disabled.", "Latest update", "All updates", "Your server stats", "View player profile", "Play time",
  "Blocks mined", "Distance walked", "Mobs defeated", "Deaths", "Player profile", "Account details", "Minecraft name", "Minecraft account", "Minecraft account verified", "Minecraft account not linked",
  "Not linked", "Rank", "Email", "Language", "Interface language", "Choose language", "Language could not be saved.", "Upload profile photo", "Profile photo could not be saved.", "Profile photo saved",
  "Profile photos are limited to 5 MB.", "Play activity on Cindral", "Joined", "Left", "No recorded activity yet.", "Appearance", "Active background", "Default", "Open background folder", "Refresh",
  "Close", "Loading…", "Live", "Reconnecting…", "No messages yet.", "Write a message…", "Send", "Send with Enter · Shift + Enter for a new line", "Reply", "Replying to",
  "Cancel reply", "Go to original message", "Original message unavailable", "Heart reaction", "Reaction could not be saved.", "Latest messages", "Chat could not be loaded.", "Message could not be sent.", "Chat is muted for this account.", "Sign in",
  "Sign in to WENDREL", "Create account", "I have an account", "Username", "Username or email", "Password", "Connecting…", "Connect Microsoft account", "Open Microsoft", "Copy code",
  "Copied", "Cancel", "Renew verification", "Disconnect account", "Verified", "Waiting for Minecraft Java Edition verification.", "Enter this one-time code on Microsoft.", "Enter your password only on the Microsoft website.", "Account and security", "Appeal with a ticket",
  "Moderation history", "No penalties.", "Desktop app required.", "Folder could not be opened.", "Add a PNG to the folder to change the background.", "No updates published yet.", "Game settings", "Game folder", "Platform", "Memory for Minecraft (MiB)",
  "Save memory setting", "Stop Minecraft", "Diagnostics", "Your linked character is online on Cindral.", "Your name is online with a different character ID.", "Unavailable", "Verification expired. Start again.", "Disconnect Minecraft from POLTARU?", "Preparing…", "Progress",
  "Prepare game folders", "Runtime", "Ready", "Not ready", "Free space", "Unknown version", "Java path", "Managed Java", "Not installed", "Installed game",
  "Available version", "Not released", "Verify or repair installation", "Install test game", "Verify game files", "Search news", "News", "Changelog", "Announcement", "All",
  "Read more", "Image unavailable", "Devices & sessions", "Revoke other sessions in this application?", "Revoke other sessions", "Current", "Active", "Revoke", "Account security history", "No events",
  "Open positions", "My applications", "Open", "Select a position.", "Select an application.", "Application", "Choose an option", "Submit application", "Conversation", "Yes",
  "No", "My reports", "Report a player", "Search reports", "All statuses", "Reported player", "Describe incident", "Screenshot (max. 1 MB)", "Submit report", "Select a report.",
  "My tickets", "New ticket", "Search tickets", "No tickets yet", "Create ticket", "Subject", "Punishment ID", "Select or create a ticket.", "Technical support", "Punishment appeal",
  "Account", "Payments", "Other", "In progress", "Waiting for player", "Waiting for support", "Resolved", "Closed", "Investigating", "Dismissed",
  "Cheating", "Harassment", "Griefing", "Scam", "Submitted", "Under review", "Interview", "Decision pending", "Accepted", "Rejected",
  "Active chat mute", "Checking account…", "Game access suspended", "Reason", "Duration", "Expires", "Permanent", "Expired", "Revoked", "Recorded",
  "Search servers...", "All servers", "Server catalog", "Favorites", "Recently played", "Modded", "Vanilla", "Online", "Offline", "Maintenance",
  "Vote for server", "Next vote", "No matching servers.", "Could not load servers.", "Server type", "Partner Portal", "Platform Admin", "Your servers", "Add server", "Server logo",
  "Card image", "Hero background", "Choose image", "Crop image", "Adjust crop", "Reset crop", "Use crop", "Image crop preview", "Drag to position the image. Use zoom to adjust the crop.", "Zoom",
  "Working…", "Choose the original image file to adjust its crop.", "Uploading image…", "Remove image", "Use an image URL", "Use a PNG, JPEG or WebP image", "Choose an image up to 20 MB", "Image upload timed out. Try again.", "Image cannot be decoded", "Image dimensions exceed the allowed size",
  "Processed image is too large", "Register server", "Voting statistics", "Total votes", "Catalog position", "Vote history", "No votes yet.", "Server settings", "Links", "Modpacks",
  "Verify ownership", "Review & publish", "Create new release", "Publish server", "Basic information", "Connection", "Modpack", "Continue", "Save draft", "Download manager",
];

// Rows whose wording is fixed: key, then Czech, Slovak, Russian, Ukrainian, Japanese.
const fixedRows: [string, string, string, string, string, string][] = [
  ["Overview", "Přehled", "Prehľad", "Обзор", "Огляд", "概要"],
  ["Play", "Hrát", "Hrať", "Играть", "Грати", "プレイ"],
  ["Server chat", "Server chat", "Serverový chat", "Чат сервера", "Чат сервера", "サーバーチャット"],
  ["Loading…", "Načítání…", "Načítava sa…", "Загрузка…", "Завантаження…", "読み込み中…"],
  ["Could not restore your sign-in.", "Přihlášení se nepodařilo obnovit.", "Prihlásenie sa nepodarilo obnoviť.", "Не удалось восстановить вход.", "Не вдалося відновити вхід.", "サインインを復元できませんでした。"],
  ["Language could not be saved.", "Jazyk se nepodařilo uložit.", "Jazyk sa nepodarilo uložiť.", "Не удалось сохранить язык.", "Не вдалося зберегти мову.", "言語を保存できませんでした。"],
];

describe("languages", () => {
  it("lists the six languages in column order with flags and names", () => {
    expect(languages.map(({ code, flag, name }) => [code, flag, name])).toEqual([
      ["en-GB", "🇬🇧", "English (UK)"],
      ["cs-CZ", "🇨🇿", "Čeština"],
      ["sk-SK", "🇸🇰", "Slovenčina"],
      ["ru-RU", "🇷🇺", "Русский"],
      ["uk-UA", "🇺🇦", "Українська"],
      ["ja-JP", "🇯🇵", "日本語"],
    ]);
  });
});

describe("translation table", () => {
  it("has the 290 keys in order", () => {
    expect(expectedKeys).toHaveLength(290);
    expect(Object.keys(translations)).toEqual(expectedKeys);
  });

  it("has five non-empty, trimmed texts for every key", () => {
    for (const [key, texts] of Object.entries(translations)) {
      expect(texts, key).toHaveLength(5);
      texts.forEach((text, column) => {
        expect(text.trim(), `${key} [${languages[column + 1].code}]`).not.toBe("");
        expect(text, `${key} [${languages[column + 1].code}]`).toBe(text.trim());
      });
    }
  });

  it("keys carry no surrounding spaces", () => {
    for (const key of expectedKeys) expect(key, key).toBe(key.trim());
  });

  it.each(fixedRows)("keeps the given row %s", (key, ...texts) => {
    expect(translations[key]).toEqual(texts);
  });

  it("gives the agreed game-file wording", () => {
    expect(translate("cs-CZ", "Verify game files")).toBe("Ověřit herní soubory");
    expect(translate("sk-SK", "Verify game files")).toBe("Overiť herné súbory");
  });

  it("keeps the product words", () => {
    for (const [key, texts] of Object.entries(translations)) {
      for (const word of ["Minecraft", "Microsoft", "Java", "JVM", "PNG", "MiB", "POLTARU", "WENDREL", "Vesk", "Cindral"]) {
        if (!key.includes(word)) continue;
        texts.forEach((text, column) => expect(text, `${key} [${languages[column + 1].code}] ${word}`).toContain(word));
      }
    }
  });
});

describe("translate", () => {
  const cases: [name: string, language: string, key: string, expected: string][] = [
    ["English gives the key", "en-GB", "Overview", "Overview"],
    ["Czech column", "cs-CZ", "Overview", "Přehled"],
    ["Japanese column", "ja-JP", "Overview", "概要"],
    ["unknown language gives the key", "de-DE", "Overview", "Overview"],
    ["text outside the table, Czech", "cs-CZ", "Update available", "Update available"],
    ["text outside the table, Japanese", "ja-JP", "Update available", "Update available"],
    ["prototype names are not keys", "cs-CZ", "constructor", "constructor"],
  ];
  it.each(cases)("%s", (_name, language, key, expected) => {
    expect(translate(language, key)).toBe(expected);
  });
});

describe("translateLabel", () => {
  const cases: [name: string, language: string, english: string, czech: string, expected: string][] = [
    ["not a key: Czech gets the pair's Czech", "cs-CZ", "Checking files…", "Ověřuji soubory…", "Ověřuji soubory…"],
    ["not a key: Slovak gets English", "sk-SK", "Checking files…", "Ověřuji soubory…", "Checking files…"],
    ["not a key: Russian gets English", "ru-RU", "Checking files…", "Ověřuji soubory…", "Checking files…"],
    ["not a key: Ukrainian gets English", "uk-UA", "Checking files…", "Ověřuji soubory…", "Checking files…"],
    ["not a key: Japanese gets English", "ja-JP", "Checking files…", "Ověřuji soubory…", "Checking files…"],
    ["not a key: English gets English", "en-GB", "Checking files…", "Ověřuji soubory…", "Checking files…"],
    ["a key: Czech gets the table, not the pair", "cs-CZ", "Verify game files", "Ověřit připravenost hry", "Ověřit herní soubory"],
    ["a key: Slovak gets the table", "sk-SK", "Verify game files", "Ověřit připravenost hry", "Overiť herné súbory"],
    ["a key: English gets the key", "en-GB", "Verify game files", "Ověřit připravenost hry", "Verify game files"],
  ];
  it.each(cases)("%s", (_name, language, english, czech, expected) => {
    expect(translateLabel(language, english, czech)).toBe(expected);
  });
});
