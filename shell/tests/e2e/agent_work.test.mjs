// What the agent works on, in the real app against the local platform: a goal
// the agent sets has a plan step ticked, an idea it suggests is started and
// opens its side chat, and the activity panel lists those runs and opens one
// with its steps. A screenshot of each step is kept under artifacts/e2e/agent-work.
import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { CLICK_BUTTON, COMPOSER_FIELD, SEND_MESSAGE } from "./conversation-page.mjs";
import { screenshots, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import { newcomer, signInWithAgent } from "./sign-in.mjs";

const count = (driver, css) => driver.execute("return document.querySelectorAll(arguments[0]).length", css);
const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
const go = (driver, route) =>
  driver.execute("window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: arguments[0] }))", route);

describe("what the agent works on", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  const shot = screenshots("agent-work", () => driver);
  const click = (name, scope) =>
    waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`, 20_000);

  before(async () => {
    platform = await startPlatform();
    desktop = await startDesktop({ keyring: true });
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("planner"));
    await waitFor(() => count(driver, COMPOSER_FIELD), "the composer", 30_000);
    await waitFor(
      () => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, "Set a goal to run and think of ideas"),
      "the composer",
    );
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`agent work ${context.name}`);
  });

  it("ticks a step of the goal the agent set, in its panel", async () => {
    await go(driver, "/goals");
    await waitFor(() => count(driver, "[data-testid=goal-row]"), "the goal", 40_000);
    await driver.execute("document.querySelector('[data-testid=goal-row] button:not([role=checkbox])').click()");
    await waitFor(() => count(driver, "[data-testid=goal-plan] input[type=checkbox]"), "the goal's plan", 20_000);
    await driver.execute("document.querySelector('[data-testid=goal-plan] input[type=checkbox]').click()");
    await waitFor(
      () => text(driver, "[data-testid=goal-panel]").then((shown) => shown.includes("1 of 2 steps done")),
      "the ticked step",
      20_000,
    );
    assert.equal(await driver.execute("return document.querySelector('[data-testid=goal-plan] input').checked"), true);
    await shot("goal-step-ticked");
  });

  it("starts an idea the agent suggested and opens its side chat", async () => {
    await go(driver, "/ideas");
    await waitFor(() => count(driver, "[data-testid=idea-card]"), "the ideas", 20_000);
    await shot("ideas");
    await click("Do it", "[data-testid=idea-card]");
    await waitFor(() => count(driver, "[data-testid=screen-chat]"), "the idea's side chat", 20_000);
    await waitFor(
      () => text(driver, "[data-testid=screen-chat]").then((shown) => shown.includes("Let's do this")),
      "the idea's first message in its side chat",
      20_000,
    );
    await shot("idea-side-chat");
  });

  it("lists the runs with their outcomes and opens one with its steps", async () => {
    await go(driver, "/home?panel=activity");
    await waitFor(() => count(driver, "[data-testid=activity-panel] [data-run]"), "the runs", 20_000);
    await waitFor(
      async () =>
        (
          await driver.execute(
            "return [...document.querySelectorAll('[data-testid=run-outcome]')].map((o) => o.textContent)",
          )
        ).includes("Done"),
      "a finished run",
      30_000,
    );
    await driver.execute(
      "[...document.querySelectorAll('[data-testid=activity-day] [data-run] button[aria-expanded]')].at(-1).click()",
    );
    await waitFor(() => count(driver, "[data-testid=run-steps] li"), "the run's steps", 20_000);
    await shot("activity-run-steps");
  });
});
