// The agent's identity and the account in the real app against the local
// platform: a newcomer names the agent in the creator, creates the account in
// the browser (the test plays it) and lands in the conversation with the
// agent's greeting; the model picker, from the header and from the about
// panel's Thinking row, changes what the scripted agent reports; an edit saved
// while another device changed the configuration asks to save again and keeps
// what the user typed; an edit and the analytics choice hold across a restart; the app reads Spanish once chosen; deleting the account ends on the
// creator with the user gone from the platform.
import assert from "node:assert/strict";
import { join } from "node:path";
import { DatabaseSync } from "node:sqlite";
import { after, afterEach, before, describe, it } from "node:test";
import { assertReadable, setAppearance } from "./contrast.mjs";
import { CLICK_BUTTON, COMPOSER_FIELD, NAVIGATE, SEND_MESSAGE } from "./conversation-page.mjs";
import {
  ARTIFACTS,
  declineCookies,
  PLATFORM,
  screenshots,
  startApp,
  startDesktop,
  startPlatform,
  waitFor,
} from "./harness.mjs";
import { OVERFLOWING } from "./layout.mjs";
import {
  answerCreator,
  answerInBrowser,
  authorizeUrl,
  CONTINUE,
  exists,
  fill,
  launchWith,
  newcomer,
} from "./sign-in.mjs";

const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
const replies = (driver) =>
  driver.execute(
    "return [...document.querySelectorAll('[data-message-id] [data-role=assistant]')].map((reply) => reply.textContent)",
  );
const ANALYTICS_SWITCH = "[data-testid=screen-account] [role=switch]";
// Picks an option of a select as the user does, for the page's React state to follow.
const CHOOSE = `
const select = document.querySelector(arguments[0]);
if (!select || select.disabled) return false;
Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
select.dispatchEvent(new Event("change", { bubbles: true }));
return true;
`;

async function openAbout(driver) {
  await driver.execute(NAVIGATE, "/home?panel=about");
  await waitFor(() => exists(driver, "[data-testid=about-name]"), "the about panel", 20_000);
}

async function openAccount(driver) {
  await driver.execute(NAVIGATE, "/config/account");
  await waitFor(() => exists(driver, ANALYTICS_SWITCH), "the Account page", 20_000);
}

const thinkingLabel = (driver) =>
  waitFor(async () => {
    const row = await text(driver, "[data-testid=about-thinking]");
    return row.replace("Thinking", "").trim() || null;
  }, "the model's label");

// Asks the scripted agent for its model and waits for the whole sentence.
async function modelReport(driver, known) {
  await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, "Which model do you use?"), "the composer");
  return waitFor(
    async () => (await replies(driver)).slice(known).find((reply) => /I think with .+ \(.+\)\./.test(reply)),
    "the agent's model report",
    30_000,
  );
}

// Picks, in the open model picker, a model other than the one in use; answers its id.
async function pickAnotherModel(driver) {
  const other = "[data-testid=model-row]:not([aria-label*=', in use'])";
  await waitFor(() => exists(driver, other), "the model picker", 20_000);
  const chosen = await driver.execute("return document.querySelector(arguments[0]).dataset.model", other);
  await driver.click(`[data-testid=model-row][data-model="${chosen}"]`);
  return chosen;
}

// Runs `work` on the platform's SQLite file, open while it runs.
function withDatabase(file, work, readOnly = true) {
  const db = new DatabaseSync(file, { readOnly });
  try {
    db.exec("PRAGMA busy_timeout = 5000");
    return work(db);
  } finally {
    db.close();
  }
}

// The user's agent configuration as the platform stores it: the document and its revision.
const configOf = (db, email) => {
  const key = `config:${db.prepare("SELECT id FROM users WHERE email = ?").get(email).id}`;
  return { key, stored: JSON.parse(db.prepare("SELECT value FROM settings WHERE key = ?").get(key).value) };
};
const storedConfig = (file, email) => withDatabase(file, (db) => configOf(db, email).stored.document);

// Changes the user's agent configuration as another device's write would: the
// document and its revision, so the ETag the app read no longer matches.
function changeElsewhere(file, email, change) {
  withDatabase(
    file,
    (db) => {
      const { key, stored } = configOf(db, email);
      change(stored.document);
      const next = JSON.stringify({ document: stored.document, revision: stored.revision + 1 });
      db.prepare("UPDATE settings SET value = ? WHERE key = ?").run(next, key);
    },
    false,
  );
}

// A call of the platform's test control ("/__dev/…"); answers its JSON, if any.
const control = async (method, path, body) => {
  const answer = await fetch(`${PLATFORM}/__dev/${path}`, { method, body: body && JSON.stringify(body) });
  if (!answer.ok) assert.fail(`${method} /__dev/${path}: ${answer.status} ${await answer.text()}`);
  return answer.status === 204 ? null : answer.json();
};

const EDITOR = "[data-testid=profile-editor]";

// Edits a row of the about panel and saves while another device changes the
// configuration between the app's read and its write (the platform holds the
// write until the other change is in): the editor stays open, asks to save
// again and keeps what the user typed.
async function editAgainstAnotherDevice(driver, { row, value, file, email, change }) {
  await driver.click(`[data-testid=about-${row}]`);
  await fill(driver, `${EDITOR} input`, value);
  await control("PUT", "faults", { holds: [{ method: "PUT", path: "/v1/agents/config", times: 1 }] });
  await driver.click(`${EDITOR} button[type=submit]`);
  await waitFor(async () => (await control("GET", "holds")).held === 1, "the app's write, held");
  changeElsewhere(file, email, change);
  await control("DELETE", "holds");
  const message = await waitFor(() => text(driver, `${EDITOR} [role=alert]`), "the stale write's message");
  assert.equal(message, "Your settings changed elsewhere. Save again to apply this edit.");
  assert.equal(await driver.execute("return document.querySelector(arguments[0]).value", `${EDITOR} input`), value);
}

// Saves the open editor again and waits for the row to show the value.
async function saveAgain(driver, row, value) {
  await driver.click(`${EDITOR} button[type=submit]`);
  await waitFor(async () => !(await exists(driver, EDITOR)), "the editor to close");
  await waitFor(async () => (await text(driver, `[data-testid=about-${row}]`)).includes(value), `the ${row} saved`);
}

// Opens the model picker from the Thinking row, a button once the catalogue has the current model.
async function openThinkingPicker(driver) {
  await waitFor(() => exists(driver, "button[data-testid=about-thinking]"), "the Thinking row's picker", 20_000);
  await driver.click("[data-testid=about-thinking]");
  await waitFor(() => exists(driver, "[data-testid=model-row]"), "the model picker", 20_000);
}

const usersWithEmail = (file, email) =>
  withDatabase(file, (db) => db.prepare("SELECT COUNT(*) AS n FROM users WHERE email = ?").get(email).n);

describe("the agent's identity and the account", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  const email = newcomer("juno");
  const screenshot = screenshots("identity", () => driver);
  // On a busy machine the window's picture lags behind the page: wait for two frames to be drawn.
  const drawn = () =>
    driver.execute("return new Promise((drawn) => requestAnimationFrame(() => requestAnimationFrame(drawn)))");
  const shot = async (name) => {
    await drawn();
    await screenshot(name);
  };
  /** Takes a screenshot and asserts that the text and controls on screen read well. */
  const readable = async (name) => {
    await drawn();
    await assertReadable(driver, join(ARTIFACTS, "identity"), name);
  };
  before(async () => {
    platform = await startPlatform({ stepMs: 50 });
    desktop = await startDesktop({ keyring: true });
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`identity ${context.name}`);
  });

  const restart = async () => {
    await app.stop();
    app = await startApp(desktop);
    driver = app.driver;
    await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace after a restart", 40_000);
  };

  it("takes a newcomer through the creator and the browser to the agent's greeting", async () => {
    app = await startApp(desktop);
    driver = app.driver;
    // A refusal made signed out is carried to the new account, so no banner follows the sign-in.
    await declineCookies(driver);
    // The whole journey runs in the dark appearance, the one less often looked at.
    await setAppearance(driver, "dark");
    await waitFor(() => exists(driver, "[data-testid=creator] form input"), "the creator, dark", 30_000);
    await readable("creator-dark");
    assert.deepEqual(await driver.execute(OVERFLOWING, "[data-testid=creator] form input"), []);
    await answerCreator(driver, { name: "Juno", vibe: 1, firstName: "Ana" });
    await waitFor(
      async () => (await exists(driver, CONTINUE)) && !(await exists(driver, "main[aria-busy=true]")),
      "the account step",
      20_000,
    );
    assert.equal(await text(driver, "[data-testid=account-step] h2"), "Create your account");
    assert.match(await text(driver, "[data-testid=account-step]"), /Your agent: Juno/);
    assert.deepEqual(await driver.execute(OVERFLOWING, "[data-testid=account-step] > *"), []);
    await readable("account-step-dark");

    await driver.click(CONTINUE);
    const browser = await answerInBrowser(await authorizeUrl(desktop), "approve", email);
    await launchWith(desktop, browser.location);
    await waitFor(() => exists(driver, "[data-testid=home-conversation]"), "the home conversation", 60_000);
    await waitFor(
      async () =>
        (await replies(driver)).some((reply) => reply.includes("Hi, I'm Juno. Tell me what you'd like to work on.")),
      "the agent's greeting under its name",
      30_000,
    );
    assert.deepEqual(await driver.execute(OVERFLOWING, "[data-testid=setup-checklist]"), []);
    await shot("greeting-dark");
  });

  it("shows in the about panel the model the agent reports, and follows a change from the header", async () => {
    await openAbout(driver);
    const label = await thinkingLabel(driver);
    const report = await modelReport(driver, 0);
    assert.ok(report.includes(`I think with ${label} (`), `"${report}" names ${label}`);
    await readable("about-dark");

    await driver.click("[data-testid=chat-header-model]");
    const chosen = await pickAnotherModel(driver);
    const next = await waitFor(async () => {
      const now = await thinkingLabel(driver);
      return now !== label ? now : null;
    }, "the about panel to show the chosen model");
    const known = (await replies(driver)).length;
    const nextReport = await modelReport(driver, known);
    assert.ok(nextReport.includes(`I think with ${next} (${chosen}).`), `"${nextReport}" names ${next}`);
  });

  it("changes the model from the about panel's Thinking row", async () => {
    const label = await thinkingLabel(driver);
    await openThinkingPicker(driver);
    await shot("thinking-picker-dark");
    const chosen = await pickAnotherModel(driver);
    const next = await waitFor(async () => {
      const now = await thinkingLabel(driver);
      return now !== label ? now : null;
    }, "the Thinking row to show the chosen model");
    const report = await modelReport(driver, (await replies(driver)).length);
    assert.ok(report.includes(`I think with ${next} (${chosen}).`), `"${report}" names ${next}`);
  });

  it("asks to save again when another device changed the configuration, keeping what the user typed", async () => {
    const note = "Walks the dog at six.";
    const { file } = platform;
    await editAgainstAnotherDevice(driver, {
      row: "name",
      value: "Wren",
      file,
      email,
      change: (config) => {
        config.user.about = note;
      },
    });
    await readable("editor-stale-dark");
    await saveAgain(driver, "name", "Wren");
    const stored = storedConfig(file, email);
    assert.equal(stored.agent.name, "Wren");
    assert.equal(stored.user.about, note, "the other device's change is kept");
    assert.ok((await text(driver, "[data-testid=about-instructions]")).includes(note), "and shown");

    // The same in the light appearance, on another field.
    await setAppearance(driver, "light");
    await openAbout(driver);
    await openThinkingPicker(driver);
    await shot("thinking-picker-light");
    await driver.execute(
      "document.activeElement?.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true }))",
    );
    await waitFor(async () => !(await exists(driver, "[data-testid=model-row]")), "the picker to close");
    const checkIns = { enabled: true, interval_minutes: 240 };
    await editAgainstAnotherDevice(driver, {
      row: "you",
      value: "Ana María",
      file,
      email,
      change: (config) => {
        config.heartbeat = checkIns;
      },
    });
    await shot("editor-stale-light");
    await saveAgain(driver, "you", "Ana María");
    assert.deepEqual(storedConfig(file, email).heartbeat, checkIns);
  });

  it("keeps an edit and the analytics choice after a restart", async () => {
    await openAccount(driver);
    assert.equal(
      await driver.execute("return document.querySelector(arguments[0]).ariaChecked", ANALYTICS_SWITCH),
      "false",
    );
    await driver.click(ANALYTICS_SWITCH);
    const checked = () => driver.execute("return document.querySelector(arguments[0])?.ariaChecked", ANALYTICS_SWITCH);
    await waitFor(async () => (await checked()) === "true", "the analytics choice");

    await restart();
    await openAbout(driver);
    await waitFor(async () => (await text(driver, "[data-testid=about-name]")).includes("Wren"), "the name kept");
    await openAccount(driver);
    await waitFor(async () => (await checked()) === "true", "the analytics choice kept");
  });

  it("reads Spanish once chosen on the Account page, errors included, and a deleted account ends on the creator", async () => {
    await waitFor(() => driver.execute(CHOOSE, "[data-testid=screen-account] label select", "es"), "the language");
    await waitFor(async () => (await text(driver, "[data-testid=screen-account] h1")) === "Cuenta", "a Spanish page");
    assert.equal(await text(driver, "[data-testid=sidebar-nav-memory]"), "Memoria");
    await shot("account-es-light");
    await driver.execute(CHOOSE, "[data-testid=screen-account] select[aria-label]", "dark");
    await waitFor(() => driver.execute("return document.documentElement.classList.contains('dark')"), "dark");
    await shot("account-es-dark");
    await driver.execute(CHOOSE, "[data-testid=screen-account] select[aria-label]", "light");

    await control("PUT", "faults", {
      statuses: [{ method: "DELETE", path: "/v1/account", status: 503, times: 1 }],
    });
    const dialog = "[data-testid=delete-account-dialog]";
    await waitFor(() => driver.execute(CLICK_BUTTON, "Eliminar cuenta", "[data-testid=screen-account]"), "the row");
    await waitFor(() => driver.execute(CLICK_BUTTON, "Eliminar cuenta", dialog), "the dialog");
    await waitFor(
      async () => (await text(driver, `${dialog} [role=alert]`)).startsWith("No pudimos confirmar la solicitud"),
      "the request's error in Spanish",
    );
    await waitFor(() => driver.execute(CLICK_BUTTON, "Eliminar cuenta", dialog), "the request again");
    await waitFor(
      async () => /Eliminando tu cuenta|Tu cuenta está eliminada/.test(await text(driver, "body")),
      "the deletion screen",
    );
    await waitFor(() => exists(driver, "[data-testid=creator]"), "the creator after the deletion", 40_000);
    assert.equal(usersWithEmail(platform.file, email), 0);
  });
});
