// A newcomer's first journey in the real app against the local platform: the
// sign-in step, the browser round trip (the test plays the browser: it reads
// the address the app handed to the desktop's URL handler, answers the
// platform's page, and launches the app with the callback address it is sent
// to), the workspace, and a restart that finds the session in the secret store.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before, describe, it } from "node:test";
import { CONTRAST_REPORT, setAppearance } from "./contrast.mjs";
import { activateMenu, ARTIFACTS, PLATFORM, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import {
  answerCreator,
  answerInBrowser,
  authorizeUrl,
  CONTINUE,
  exists,
  giveRunningAgent,
  launchWith,
  newcomer,
  toSignInStep,
} from "./sign-in.mjs";

const SHOTS = join(ARTIFACTS, "journey");

const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? null", css);
// The application's route: the fragment, where an empty one means "/home".
const route = (driver) => driver.execute("return location.hash.slice(1) || '/home'");

async function shot(driver, name) {
  mkdirSync(SHOTS, { recursive: true });
  writeFileSync(join(SHOTS, `${name}.png`), await driver.screenshot());
}

async function setFaults(faults) {
  await fetch(`${PLATFORM}/__dev/faults`, {
    method: faults ? "PUT" : "DELETE",
    body: faults ? JSON.stringify(faults) : undefined,
  });
}

describe("a newcomer signs in through the browser and lands in the workspace", () => {
  let platform;
  before(async () => {
    platform = await startPlatform();
  });
  after(() => platform?.stop());

  describe("the journey", () => {
    let desktop;
    let app;
    before(async () => {
      desktop = await startDesktop({ keyring: true });
    });
    after(async () => {
      await app?.stop();
      desktop?.stop();
    });
    afterEach(async (context) => {
      if (context.failed) await app?.screenshotOnFailure(`journey ${context.name}`);
    });

    it("continues in the browser, approves, meets the agent set-up, then the workspace", async () => {
      app = await startApp(desktop);
      const driver = app.driver;
      await toSignInStep(driver);
      await shot(driver, "01-sign-in-step");

      await driver.click(CONTINUE);
      const authorize = await authorizeUrl(desktop);
      const code = await waitFor(() => text(driver, "[data-testid=sign-in-code]"), "the verification code");
      await shot(driver, "02-waiting-for-the-browser");

      const email = newcomer("newcomer");
      const browser = await answerInBrowser(authorize, "approve", email);
      const shown = browser.page.match(/data-testid="verification-code">([^<]+)</)?.[1];
      assert.ok(shown && code.includes(shown), `the page shows the app's code (${shown} in "${code}")`);
      assert.equal(browser.status, 303);
      assert.match(browser.location, /^app\.lumaro\.desktop:\/\/auth\/complete\?request=[^&]+&state=/);
      await launchWith(desktop, browser.location);

      // A new account has no agent yet: the agent creator stands in front of
      // the workspace until the agent has started.
      await waitFor(() => exists(driver, "[data-testid=creator]"), "the agent creator", 30_000);
      await shot(driver, "03-agent-set-up");
      await answerCreator(driver, { name: "Pip", firstName: "Ana" });
      await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace", 30_000);
      await waitFor(() => exists(driver, "[data-testid=home-conversation]"), "the home conversation", 20_000);
      assert.equal(await route(driver), "/home");
      assert.equal(await driver.title(), "Your agent | Lumaro");
    });

    it("reaches Settings and Search from the menu, and goes back and forward with the toolbar", async () => {
      const driver = app.driver;
      assert.equal(await driver.execute("return document.querySelector('[data-testid=toolbar-back]').disabled"), true);

      activateMenu(desktop.env, "settings");
      await waitFor(async () => (await route(driver)) === "/config/account", "the account settings route");
      await waitFor(() => exists(driver, "[data-testid=screen-account]"), "the account settings screen");
      assert.equal(await driver.title(), "Account | Lumaro");
      await shot(driver, "04-settings");

      await driver.click("[data-testid=toolbar-back]");
      await waitFor(async () => (await route(driver)) === "/home", "back at home");
      await driver.click("[data-testid=toolbar-forward]");
      await waitFor(async () => (await route(driver)) === "/config/account", "forward to settings");

      activateMenu(desktop.env, "search");
      await waitFor(() => exists(driver, "[data-testid=search-dialog]"), "the search dialog");
      await shot(driver, "05-search");
      await driver.click("[data-testid=search-destination-ideas]");
      await waitFor(async () => (await route(driver)) === "/ideas", "the ideas route");
    });

    it("shows the workspace in light and dark, with readable text and controls", async () => {
      const driver = app.driver;
      await driver.execute("window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: '/home' }))");
      for (const preference of ["light", "dark"]) {
        await setAppearance(driver, preference);
        await waitFor(() => exists(driver, "[data-testid=home-conversation]"), "the home conversation");
        await shot(driver, `06-workspace-${preference}`);
        const report = await driver.execute(CONTRAST_REPORT);
        writeFileSync(join(SHOTS, `06-workspace-${preference}-contrast.json`), JSON.stringify(report, null, 2));
        assert.ok(report.checked.length >= 6, `too few elements checked: ${JSON.stringify(report)}`);
        assert.deepEqual(report.failures, [], `${preference}: ${JSON.stringify(report.failures, null, 2)}`);
      }
      await setAppearance(driver, "light");
    });

    it("is still signed in after the app restarts", async () => {
      await app.stop();
      app = await startApp(desktop);
      await waitFor(() => exists(app.driver, "[data-testid=workspace]"), "the workspace after a restart", 30_000);
      await shot(app.driver, "07-after-restart");
    });
  });

  describe("when the browser or the platform gets in the way", () => {
    let desktop;
    let app;
    before(async () => {
      desktop = await startDesktop({ keyring: true });
      app = await startApp(desktop);
      await toSignInStep(app.driver);
    });
    after(async () => {
      await setFaults(null);
      await app?.stop();
      desktop?.stop();
    });
    afterEach(async (context) => {
      if (context.failed) await app?.screenshotOnFailure(`journey ${context.name}`);
    });

    it("says so when the sign-in is declined in the browser", async () => {
      const driver = app.driver;
      await driver.click(CONTINUE);
      const authorize = await authorizeUrl(desktop);
      const browser = await answerInBrowser(authorize, "decline", newcomer("decliner"));
      assert.equal(browser.location, null);
      await waitFor(
        async () =>
          (await text(driver, "[data-testid=account-step] [role=alert]")) === "Sign-in was declined in your browser.",
        "the declined message",
        20_000,
      );
      await shot(driver, "08-declined");
    });

    it("keeps retrying while the platform cannot be reached, and signs in once it can", async () => {
      const driver = app.driver;
      const known = desktop.openedLinks().length;
      await setFaults({ statuses: [{ method: "POST", path: "/v1/client/auth/requests/*/exchange", status: 503 }] });
      await driver.click(CONTINUE);
      const authorize = await authorizeUrl(desktop, known);
      await waitFor(
        async () =>
          (await text(driver, "[data-testid=account-step] [role=alert]")) ===
          "Unable to reach your account service. Retrying…",
        "the retrying message",
        20_000,
      );
      await shot(driver, "09-retrying");
      const email = newcomer("patient");
      await giveRunningAgent(email);
      const browser = await answerInBrowser(authorize, "approve", email);
      await setFaults(null);
      await launchWith(desktop, browser.location);
      await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace", 40_000);
    });
  });
});
