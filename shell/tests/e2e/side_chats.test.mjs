// Side chats and search in the real app against the local platform: a side
// chat created, renamed, archived and restored through the sidebar; search
// finds a message by a word of it and opens it highlighted in its
// conversation, and opens a file the agent wrote in the side panel.
import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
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
import { newcomer, signInWithAgent } from "./sign-in.mjs";

const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
const rowTitles = (driver) =>
  driver.execute("return [...document.querySelectorAll('[data-testid=side-chat-row]')].map((row) => row.textContent)");

describe("side chats and search", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  let chatRoute;
  const click = (name, scope) => waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`);
  const menuItem = (name) => waitFor(() => driver.execute(CLICK_MENU_ITEM, name), `the menu item "${name}"`);
  const fill = (css, value) => waitFor(() => driver.execute(FILL, css, value), `the field ${css}`);
  const rowsAre = (titles, what) =>
    waitFor(async () => JSON.stringify(await rowTitles(driver)) === JSON.stringify(titles), what);
  const route = () => driver.execute("return location.hash");
  // Opens search from the sidebar's pill, looks for the term and chooses the first result of the selector that shows the text.
  const searchAndChoose = async (term, selector, shows, what) => {
    await waitFor(
      () => driver.execute("document.querySelector('[data-testid=sidebar-search]')?.click(); return true;"),
      "the search pill",
    );
    await fill("[data-testid=search-input]", term);
    await waitFor(
      () =>
        driver.execute(
          "const hit = [...document.querySelectorAll(arguments[0])].find((each) => each.textContent.includes(arguments[1])); hit?.click(); return hit !== undefined;",
          selector,
          shows,
        ),
      what,
    );
  };

  before(async () => {
    platform = await startPlatform();
    desktop = await startDesktop({ keyring: true });
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("sidechats"));
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`side chats ${context.name}`);
  });

  it("creates, renames, archives and restores a side chat through the sidebar", async () => {
    await waitFor(
      () => driver.execute("document.querySelector('[data-testid=sidebar-compose]:enabled')?.click(); return true;"),
      "the compose button",
    );
    await rowsAre(["New chat"], "the new side chat in the list");
    chatRoute = await waitFor(
      async () => ((await route()).includes("/chat/") ? route() : null),
      "the side chat opened",
    );
    await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, "Write a file about marigolds"), "the composer");
    await waitFor(
      async () => (await text(driver, "[data-testid=thread-log]")).includes("Done."),
      "the agent's reply",
      40_000,
    );

    // The platform names a side chat after its first message.
    await rowsAre(["Write a file about marigolds"], "the side chat named after its first message");
    // Renamed through the conversation header's menu and its dialog.
    await click("More for this chat");
    await menuItem("Rename");
    await fill("[data-testid=side-chat-rename-dialog] input", "Garden plans");
    await click("Save", "[data-testid=side-chat-rename-dialog]");
    await rowsAre(["Garden plans"], "the renamed side chat");

    await click("More for Garden plans");
    await menuItem("Archive");
    await rowsAre([], "the side chat gone from the list");
    await click("Archived side chats");
    await waitFor(
      async () => (await text(driver, "[data-testid=archived-side-chats-popup]")).includes("Garden plans"),
      "the archived list",
    );
    await click("Restore", "[data-testid=archived-side-chats-popup]");
    await rowsAre(["Garden plans"], "the restored side chat");
  });

  it("finds a message by a word of it and opens it highlighted in its conversation", async () => {
    await driver.execute(NAVIGATE, "/home");
    await waitFor(async () => (await route()).includes("/home"), "the main conversation");
    await driver.execute(RECORD_HIGHLIGHTS);
    await searchAndChoose(
      "marigolds",
      "[data-testid=search-result][data-value^='message:']",
      "marigolds",
      "a message naming marigolds",
    );
    await waitFor(async () => (await route()).startsWith(chatRoute), "the side chat opened at the message");
    const highlighted = await waitFor(
      () => driver.execute("return window.__highlighted[0]"),
      "the message highlighted",
    );
    assert.match(highlighted, /marigolds/);
  });

  it("opens a file the agent wrote from search, in the side panel", async () => {
    await searchAndChoose(
      "notes",
      "[data-testid=search-result][data-value^='file:']",
      "Notes",
      "the file among the results",
    );
    await waitFor(
      async () => (await text(driver, "[data-testid=document-panel] h2")) === "Notes",
      "notes.md in the side panel",
    );
  });
});
