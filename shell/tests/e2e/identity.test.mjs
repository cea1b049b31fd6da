// The agent's identity in the real app against the local platform: a newcomer
// names the agent in the creator, creates the account in the browser (the test
// plays it) and lands in the conversation with the agent's greeting; the about
// panel shows the model the scripted agent reports and keeps an edit across a
// restart.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before, describe, it } from "node:test";
import { assertReadable, setAppearance } from "./contrast.mjs";
import { COMPOSER_FIELD, SEND_MESSAGE } from "./conversation-page.mjs";
import { ARTIFACTS, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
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

const SHOTS = join(ARTIFACTS, "identity");

const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
const replies = (driver) =>
  driver.execute(
    "return [...document.querySelectorAll('[data-message-id] [data-role=assistant]')].map((reply) => reply.textContent)",
  );
const navigate = (driver, route) =>
  driver.execute("window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: arguments[0] }))", route);

async function shot(driver, name) {
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, `${name}.png`), await driver.screenshot());
}

async function openAbout(driver) {
  await navigate(driver, "/home?panel=about");
  await waitFor(() => exists(driver, "[data-testid=about-name]"), "the about panel", 20_000);
}

describe("the agent's identity", () => {
  let platform;
  let desktop;
  let app;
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

  it("takes a newcomer through the creator and the browser to the agent's greeting", async () => {
    app = await startApp(desktop);
    const driver = app.driver;
    // The whole journey runs in the dark appearance, the one less often looked at.
    await waitFor(() => exists(driver, "[data-testid=creator] form input"), "the creator", 30_000);
    await setAppearance(driver, "dark");
    await waitFor(() => exists(driver, "[data-testid=creator] form input"), "the creator, dark", 30_000);
    await assertReadable(driver, SHOTS, "00-creator-dark");
    assert.deepEqual(await driver.execute(OVERFLOWING, "[data-testid=creator] form input"), []);
    await answerCreator(driver, { name: "Juno", vibe: 1, firstName: "Ana" });
    await waitFor(() => exists(driver, CONTINUE), "the account step", 20_000);
    assert.equal(await text(driver, "[data-testid=account-step] h2"), "Create your account");
    assert.match(await text(driver, "[data-testid=account-step]"), /Your agent: Juno/);
    assert.deepEqual(await driver.execute(OVERFLOWING, "[data-testid=account-step] > *"), []);
    await assertReadable(driver, SHOTS, "01-account-step-dark");

    await driver.click(CONTINUE);
    const browser = await answerInBrowser(await authorizeUrl(desktop), "approve", newcomer("juno"));
    await launchWith(desktop, browser.location);
    await waitFor(() => exists(driver, "[data-testid=arrival]"), "the arrival", 30_000).catch(() => undefined);
    await waitFor(() => exists(driver, "[data-testid=home-conversation]"), "the home conversation", 60_000);
    await waitFor(
      async () =>
        (await replies(driver)).some((reply) => reply.includes("Hi, I'm Juno. Tell me what you'd like to work on.")),
      "the agent's greeting under its name",
      30_000,
    );
    assert.deepEqual(await driver.execute(OVERFLOWING, "[data-testid=setup-checklist]"), []);
    await shot(driver, "02-greeting-dark");
  });

  it("shows in the about panel the model the agent reports, and keeps an edit after a restart", async () => {
    let driver = app.driver;
    await openAbout(driver);
    const label = await waitFor(async () => {
      const row = await text(driver, "[data-testid=about-thinking]");
      return row.replace("Thinking", "").trim() || null;
    }, "the model's label");
    await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, "Which model do you use?"), "the composer");
    const report = await waitFor(
      // The reply streams: wait for the sentence's end, past the model's label and id.
      async () => (await replies(driver)).find((reply) => /I think with .+ \(.+\)\./.test(reply)),
      "the agent's model report",
      30_000,
    );
    assert.ok(report.includes(`I think with ${label} (`), `"${report}" names ${label}`);
    await assertReadable(driver, SHOTS, "03-about-dark");

    await driver.click("[data-testid=about-name]");
    await fill(driver, "[data-testid=profile-editor] input", "Wren");
    await driver.click("[data-testid=profile-editor] button[type=submit]");
    await waitFor(async () => !(await exists(driver, "[data-testid=profile-editor]")), "the editor to close");
    await waitFor(async () => (await text(driver, "[data-testid=about-name]")).includes("Wren"), "the new name");

    await app.stop();
    app = await startApp(desktop);
    driver = app.driver;
    await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace after a restart", 40_000);
    await openAbout(driver);
    await waitFor(async () => (await text(driver, "[data-testid=about-name]")).includes("Wren"), "the name kept");
  });
});
