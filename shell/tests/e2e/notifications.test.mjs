import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { after, afterEach, before, describe, it } from "node:test";
import { CALL, RECORD_EVENTS } from "./bridge-call.mjs";
import {
  CLICK_BUTTON,
  CLICK_MENU_ITEM,
  COMPOSER_FIELD,
  FILL,
  NAVIGATE,
  RECORD_HIGHLIGHTS,
  SEND_MESSAGE,
} from "./conversation-page.mjs";
import { startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import { fill, newcomer, signInWithAgent } from "./sign-in.mjs";
import { focusWindow, lumaroWindow } from "./x-window.mjs";

/**
 * The notification server on the desktop's bus: `shown` collects what it was
 * given, `click(id)` invokes a notification's default action.
 */
async function startNotificationServer(desktop) {
  const shown = [];
  const process = spawn("/usr/bin/python3", [join(import.meta.dirname, "notification_server.py")], {
    env: desktop.env,
    stdio: ["pipe", "pipe", "inherit"],
  });
  let buffer = "";
  process.stdout.on("data", (chunk) => {
    buffer += chunk;
    for (let at = buffer.indexOf("\n"); at >= 0; at = buffer.indexOf("\n")) {
      shown.push(JSON.parse(buffer.slice(0, at)));
      buffer = buffer.slice(at + 1);
    }
  });
  await waitFor(() => shown.some((s) => s.ready), "the notification server");
  return { shown, click: (id) => process.stdin.write(`${id}\n`), kill: () => process.kill() };
}

describe("system notifications", () => {
  let desktop;
  let app;
  let server;
  let shown;

  before(async () => {
    desktop = await startDesktop();
    server = await startNotificationServer(desktop);
    shown = server.shown;
    app = await startApp(desktop);
    await waitFor(() => app.driver.execute("return document.querySelector('h1') !== null"), "the start screen");
  });
  after(async () => {
    await app?.stop();
    server?.kill();
    desktop?.stop();
  });

  it("shows a notification and reports its click with its extra data", async () => {
    const driver = app.driver;
    await driver.execute(RECORD_EVENTS);
    await driver.executeAsync(CALL, "event|listen", { event: "plugin:notification:action", handler: 1 });
    assert.equal((await driver.executeAsync(CALL, "plugin:notification|is_permission_granted", {})).value, true);
    const sent = await driver.executeAsync(CALL, "plugin:notification|notify", {
      options: {
        title: "Lumaro",
        body: "Your agent has an update for you.",
        extra: { notification_id: "n1", account: "u1" },
      },
    });
    assert.equal(sent.ok, true, JSON.stringify(sent));
    const note = await waitFor(() => shown.find((s) => s.summary === "Lumaro"), "the notification");
    assert.equal(note.body, "Your agent has an update for you.");
    server.click(note.id);
    const clicked = await waitFor(async () => (await driver.execute("return window.__received"))[0], "the click");
    assert.deepEqual(clicked.payload, { extra: { notification_id: "n1", account: "u1" } });

    const bad = await driver.executeAsync(CALL, "plugin:notification|notify", { options: { body: 3 } });
    assert.match(bad.error, /`options`/);
  });
});

describe("notifications of the agent's work", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  let server;
  const press = (testId) =>
    waitFor(
      () =>
        driver.execute(`const b = document.querySelector("[data-testid=${testId}]:enabled"); b?.click(); return !!b;`),
      testId,
    );
  const text = (css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const route = () => driver.execute("return location.hash");
  const send = (message) => waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, message), "the composer");
  const noticeOf = (message) => server.shown.find((s) => s.body === `You said: "${message}".`);
  // The agent's reply to a message sent in a new side chat, which finishes while the main conversation is shown.
  const replyInSideChat = async (message) => {
    await driver.execute(NAVIGATE, "/home");
    await waitFor(
      () => driver.execute("document.querySelector('[data-testid=sidebar-compose]:enabled')?.click(); return true;"),
      "the compose button",
    );
    await waitFor(async () => (await route()).includes("/chat/"), "the new side chat");
    const chat = await route();
    await send(message);
    await waitFor(
      () => driver.execute("return document.querySelector('[data-testid=run-status-line]') !== null"),
      "the reply under way",
    );
    await driver.execute(NAVIGATE, "/home");
    await waitFor(async () => (await route()).includes("/home"), "the main conversation");
    return chat;
  };
  const settings = async () => {
    await driver.execute(NAVIGATE, "/config/notifications");
    await waitFor(
      () => driver.execute("return document.querySelector('[data-testid=notifications-device]') !== null"),
      "the notification settings",
    );
  };
  const choose = (css, value) =>
    waitFor(
      () =>
        driver.execute(
          `const select = document.querySelector(arguments[0]);
           if (!select || select.disabled) return false;
           Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
           select.dispatchEvent(new Event("change", { bubbles: true }));
           return true;`,
          css,
          value,
        ),
      css,
    );

  before(async () => {
    // Slow enough steps that a side chat's reply is still running when the test turns to the main conversation.
    platform = await startPlatform({ stepMs: 250 });
    desktop = await startDesktop({ keyring: true });
    server = await startNotificationServer(desktop);
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("notified"));
    await settings();
    await press("notifications-device");
    await waitFor(
      async () => (await text("[data-testid=screen-notifications]")).includes("Notifications are ready"),
      "notifications on for this device",
    );
  });
  after(async () => {
    await app?.stop();
    server?.kill();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`notifications ${context.name}`);
  });

  it("notifies of a side chat's reply while the main conversation is shown, and a click opens the side chat at the message", async () => {
    const chat = await replyInSideChat("How are the roses");
    const note = await waitFor(() => noticeOf("How are the roses"), "the side chat's notification", 40_000);
    assert.equal(note.summary, "Your agent replied");

    await driver.execute(RECORD_HIGHLIGHTS);
    server.click(note.id);
    await waitFor(async () => (await route()).startsWith(chat), "the side chat opened from the notification");
    const highlighted = await waitFor(() => driver.execute("return window.__highlighted[0]"), "the reply highlighted");
    assert.match(highlighted, /How are the roses/);
  });

  it("never notifies of a reply in the conversation shown in the focused window, but does of another", async () => {
    // With no window manager, nothing is sure to give the window the focus: the test does, as a click would.
    focusWindow(desktop.env, await waitFor(() => lumaroWindow(desktop.env), "the main window"));
    await waitFor(() => driver.execute("return document.hasFocus()"), "the page focused");
    // A slow reply in a side chat, under way as the main conversation is shown, ends after the main one's.
    await replyInSideChat("Where is the rake slow");
    await send("Is the shed locked");
    await waitFor(
      async () => (await text("body")).includes('You said: "Is the shed locked".'),
      "the reply in the main conversation",
      40_000,
    );
    await waitFor(() => noticeOf("Where is the rake slow"), "the side chat's notification", 40_000);
    assert.equal(noticeOf("Is the shed locked"), undefined);
  });

  it("holds notices back during quiet hours set on the settings screen", async () => {
    await settings();
    await press("notifications-quiet");
    const hour = new Date().getUTCHours();
    await choose("[data-testid=notifications-quiet-from]", String(hour));
    await choose("[data-testid=notifications-quiet-until]", String((hour + 2) % 24));
    await waitFor(() => driver.execute(FILL, "[data-testid=notification-time-zone]", "UTC"), "the time zone field");
    // Saved only when it differs from the zone the preferences already hold.
    await driver.execute("document.querySelector('[data-testid=notification-time-zone-save]:enabled')?.click()");
    await waitFor(
      () =>
        driver.execute(
          "return document.querySelector('[data-testid=notification-time-zone-save]')?.disabled && document.querySelector('[data-testid=notifications-quiet-until]')?.value === arguments[0]",
          String((hour + 2) % 24),
        ),
      "quiet hours saved",
    );

    await replyInSideChat("Are the tulips up");
    // The sidebar marks the side chat unread once the reply's notice has been read from the platform.
    await waitFor(
      () =>
        driver.execute("return document.querySelector('[data-testid=side-chat-row][data-activity=unread]') !== null"),
      "the unread mark",
      40_000,
    );
    // The explicit test passes quiet hours by design: once it is shown, any quiet notice would have been too.
    await settings();
    await press("notifications-test");
    await waitFor(() => server.shown.find((s) => s.summary === "Test notification"), "the test notification");
    assert.equal(noticeOf("Are the tulips up"), undefined);
  });

  // Its steps paced at 250 ms, a "slow" task works for seconds: long enough to see its chat listed while it works.
  it("lists the side chat of a task run now while the task works, without a reload", async () => {
    const click = (name, scope) => waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`);
    const menuItem = (name) => waitFor(() => driver.execute(CLICK_MENU_ITEM, name), `the menu item "${name}"`);
    const later = await driver.execute(
      "const at = new Date(Date.now() + 3 * 3600_000); return String(at.getHours()).padStart(2, '0') + ':00';",
    );
    await driver.execute(NAVIGATE, "/scheduled");
    await click("New");
    await menuItem("New task");
    await fill(driver, "[data-testid=task-form] textarea", "Count the bees slow");
    await fill(driver, "[data-testid=task-form] input[type=time]", later);
    await click("Save", "[data-testid=task-form]");
    await click("Options for Count the bees slow");
    await menuItem("Run now");
    await waitFor(
      () =>
        driver.execute(
          "return [...document.querySelectorAll('[data-testid=side-chat-row][data-activity=working]')].some((row) => row.textContent.includes('Count the bees'))",
        ),
      "the task's side chat listed while it works",
      40_000,
    );
  });
});
