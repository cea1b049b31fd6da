// Reminders and memories in the real app against the local platform: a
// reminder set through the drawer form and snoozed, and a memory edit told in
// the composer, followed on the stream until the list shows the new memory.
import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { CLICK_BUTTON, CLICK_MENU_ITEM, NAVIGATE } from "./conversation-page.mjs";
import { startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import { fill as fillField, newcomer, signInWithAgent } from "./sign-in.mjs";

const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
const pageText = (driver) => driver.execute("return document.body.textContent");

describe("reminders and memories", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  const click = (name, scope) => waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`);
  const menuItem = (name) => waitFor(() => driver.execute(CLICK_MENU_ITEM, name), `the menu item "${name}"`);
  const fill = (css, value) => fillField(driver, css, value);

  before(async () => {
    platform = await startPlatform({ stepMs: 100 });
    desktop = await startDesktop({ keyring: true });
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("planner"));
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`schedmem ${context.name}`);
  });

  it("sets a reminder through the drawer and snoozes it", async () => {
    await driver.execute(NAVIGATE, "/scheduled");
    await click("New");
    await menuItem("New reminder");
    await fill("[data-testid=reminder-form] textarea", "Water the plants");
    await click("Save", "[data-testid=reminder-form]");
    await waitFor(
      async () => (await text(driver, "[data-testid=reminder-row]")).includes("Water the plants"),
      "the reminder's row",
    );
    await click("Options for Water the plants");
    await menuItem("Snooze");
    await menuItem("10 minutes");
    await waitFor(async () => (await pageText(driver)).includes("Snoozed until"), "the snooze notice");
  });

  it("runs a task scheduled through the form for the next minute, in its own side chat", async () => {
    // The next whole minute on the page's clock, far enough ahead to save the form first.
    const time = await driver.execute(`
      const at = new Date(Date.now() + (new Date().getSeconds() > 40 ? 120_000 : 60_000));
      return String(at.getHours()).padStart(2, "0") + ":" + String(at.getMinutes()).padStart(2, "0");`);
    await driver.execute(NAVIGATE, "/scheduled");
    await click("New");
    await menuItem("New task");
    await fill("[data-testid=task-form] textarea", "Check the weather");
    await fill("[data-testid=task-form] input[type=time]", time);
    await click("Save", "[data-testid=task-form]");
    await waitFor(
      async () => (await text(driver, "[data-testid=task-row]")).includes("Check the weather"),
      "the task's row",
    );
    await waitFor(
      async () => {
        await driver.execute(NAVIGATE, "/home");
        await driver.execute(NAVIGATE, "/scheduled");
        return (await text(driver, "[data-testid=task-row]")).includes("Last run finished");
      },
      "the task's run",
      150_000,
    );
    await click("Options for Check the weather");
    await menuItem("Open side chat");
    await waitFor(
      () => driver.execute("return document.querySelector('[data-testid=screen-chat]') !== null"),
      "its side chat",
    );
    await waitFor(
      async () => (await text(driver, "[data-testid=screen-chat]")).includes("Check the weather"),
      "the task's work in its side chat",
      20_000,
    );
  });

  it("follows a memory edit until the new memory is listed", async () => {
    await driver.execute(NAVIGATE, "/config/memory");
    await waitFor(
      () => driver.execute("return document.querySelector('[data-testid=memory-settings]') !== null"),
      "the memory screen",
      20_000,
    );
    await fill("[data-testid=memory-composer] textarea", "I like green tea");
    await driver.execute(
      `document.querySelector("[data-testid=memory-composer] textarea").dispatchEvent(
        new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true, cancelable: true }))`,
    );
    await waitFor(
      async () => (await text(driver, "[data-testid=memory-edit-status]")).includes("Remembered “I like green tea”."),
      "the edit's end on the stream",
      20_000,
    );
    await waitFor(
      async () => (await text(driver, "[data-testid=memories-topic]")).includes("I like green tea"),
      "the new memory in the list",
    );
    assert.ok((await text(driver, "[data-testid=memories-recent]")).includes("I like green tea"));
  });
});
