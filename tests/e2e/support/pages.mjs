// What makes each page itself, as a player sees it against the stand-in's seeded world (signed in as
// Mira): its heading, texts, controls, fields with their values and label/value rows. Both the
// real-window suite and the browser suite check the pages against these.

// Runs in the page (self-contained: suites pass its source or the function itself): one main
// landmark (labelled as wanted) unless `main` is false, the heading among the landmark's level-1 and
// level-2 headings, the texts in the page's text, the controls by their accessible names, the fields
// by their names with their values, and the rows of label and value. Answers the differences, empty
// when the page is as wanted.
export function pageProblems(want) {
  const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
  const clean = (text) => (text ?? "").replace(/\s+/g, " ").trim();
  const problems = [];
  const mains = [...document.querySelectorAll("main, [role=main]")].filter(shown);
  if (mains.length !== (want.main === false ? 0 : 1)) return [`${mains.length} main landmarks`];
  const main = mains[0] ?? document.body;
  if (main !== document.body && (want.landmark ?? null) !== main.getAttribute("aria-label")) {
    problems.push(`landmark labelled ${JSON.stringify(main.getAttribute("aria-label"))}`);
  }
  const headings = [...main.querySelectorAll("h1, h2")].filter(shown).map((h) => clean(h.innerText));
  if (!headings.includes(want.heading)) problems.push(`heading "${want.heading}" not among ${JSON.stringify(headings)}`);
  const text = clean(document.body.innerText);
  for (const wanted of want.texts ?? []) if (!text.includes(wanted)) problems.push(`no text "${wanted}"`);
  const name = (e) => clean(e.getAttribute("aria-label") || e.innerText || e.getAttribute("title"));
  const controls = [...document.querySelectorAll("button, a[href], summary")].filter(shown).map(name);
  // A control's name may go on with a count (the chat's unread badge).
  const offered = (wanted) => controls.some((c) => c === wanted || c.startsWith(`${wanted} `));
  for (const wanted of want.controls ?? []) if (!offered(wanted)) problems.push(`no control "${wanted}"`);
  const fields = [...document.querySelectorAll("input, select, textarea")].filter(shown);
  // A field's name: its own label, else the text of the label around it, else its placeholder.
  const ownText = (label) => [...(label?.childNodes ?? [])].filter((n) => n.nodeType === 3).map((n) => n.textContent).join(" ");
  const labelOf = (f) => clean(f.getAttribute("aria-label") || ownText(f.labels?.[0]) || f.getAttribute("placeholder"));
  const valueOf = (f) => {
    if (f.tagName === "SELECT") return clean(f.selectedOptions[0]?.textContent);
    if (f.type === "checkbox") return f.checked ? "checked" : "not checked";
    return f.value;
  };
  for (const [label, value] of Object.entries(want.fields ?? {})) {
    const field = fields.find((f) => labelOf(f) === label);
    if (!field) problems.push(`no field "${label}" among ${JSON.stringify(fields.map(labelOf))}`);
    else if (valueOf(field) !== value) problems.push(`field "${label}" shows ${JSON.stringify(valueOf(field))}, not ${JSON.stringify(value)}`);
  }
  const rows = [...document.querySelectorAll(".data-row")].filter(shown).map((r) => [clean(r.children[0]?.innerText), clean(r.children[1]?.innerText)]);
  for (const [label, value] of Object.entries(want.rows ?? {})) {
    const row = rows.find(([l]) => l === label);
    if (!row) problems.push(`no row "${label}"`);
    else if (row[1] !== value) problems.push(`row "${label}" shows ${JSON.stringify(row[1])}, not ${JSON.stringify(value)}`);
  }
  return problems;
}

// The sign-in card: what a signed-out player is offered.
export const SIGNED_OUT = {
  main: false,
  heading: "WENDREL VESK",
  texts: ["One launcher. Endless worlds.", "Sign in to WENDREL", "0.1.60 · Core API"],
  controls: ["Sign in with Microsoft"],
  fields: { "Keep me signed in on this device": "checked" },
};

// Every page of a signed-in player, in the order the suites open them.
export const PAGES = {
  home: {
    heading: "Poltaru",
    texts: ["MODDED", "Beyond the known world", "Latest update", "Your server stats", "Play time", "12 hrs 41 mins",
      "Blocks mined", "18,420", "Distance walked", "93,210 m", "v0.1.60"],
    controls: ["Overview", "Updates", "Tickets", "Reports", "Recruitment", "Server chat", "Settings", "Play", "All updates",
      "View player profile", "Add server", "All", "Modded", "Vanilla"],
    fields: { "Search servers...": "" },
  },
  updates: { heading: "Updates", fields: { "Search news": "" } },
  tickets: { heading: "My tickets", controls: ["New ticket"], fields: { "Search tickets": "", "All statuses": "All statuses" } },
  reports: { heading: "My reports", controls: ["Report a player"], fields: { "Search reports": "", "All statuses": "All statuses" } },
  recruitment: { heading: "Recruitment", controls: ["Open positions", "My applications (1)"] },
  chat: { heading: "Server chat", controls: ["Send"], fields: { "Write a message…": "" } },
  settings: {
    heading: "Settings",
    texts: ["Appearance", "Active background", "Add a PNG to the folder to change the background."],
    controls: ["Save memory setting", "Open background folder", "Refresh"],
    rows: { "Active background": "Default" },
  },
  profile: {
    heading: "My profile",
    landmark: "My profile",
    texts: ["Account details", "Play activity on Cindral", "Minecraft account verified", "Mobs defeated", "611", "Deaths", "17"],
    controls: ["Settings"],
    rows: { "Minecraft name": "MiraCraft", Email: "mira@example.test", UUID: "8d4e2f6a-1c3b-4e5d-9f7a-2b6c8d0e1f3a", Rank: "PLAYER", Language: "🇬🇧 English (UK)" },
  },
  partner: { heading: "Wendrel Partner Portal", texts: ["Your servers"], controls: ["Back", "Refresh", "Register server", "Lumen Isles · draft"] },
  "partner-server": { heading: "Lumen Isles", controls: ["Overview", "Server settings", "Appearance", "Review & publish"] },
  "partner-server-settings": {
    heading: "Lumen Isles",
    texts: ["Server logo", "Card image", "Hero background"],
    fields: { "Server name": "Lumen Isles", "Server slug": "lumen", "Short description": "Island survival with a modded twist." },
  },
  "platform-admin": { heading: "Wendrel Platform Admin", texts: ["Server registry", "Lumen Isles"], controls: ["Back", "Refresh", "Sign out"] },
  "register-server": { heading: "Basic information", controls: ["Back", "Continue"], fields: { "Server name": "", "Primary language": "en" } },
};
