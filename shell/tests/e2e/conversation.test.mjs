// The conversation in the real app against the local platform: a reply
// streamed word by word with its tool steps and helper card, attachments and
// their limits, steering while a reply runs, approvals, and stopping a reply.
// A screenshot of each step is kept under artifacts/e2e/conversation.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before, describe, it } from "node:test";
import { CLICK_BUTTON, COMPOSER, COMPOSER_FIELD, DROP_FILES, SEND_MESSAGE } from "./conversation-page.mjs";
import { ARTIFACTS, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import { newcomer, signInWithAgent } from "./sign-in.mjs";

const SHOTS = join(ARTIFACTS, "conversation");
const MIB = 1024 * 1024;

// Every distinct text the newest reply showed while it streamed.
const FOLLOW_REPLY = `
window.__replyTexts = [];
const read = () => {
  const replies = document.querySelectorAll("[data-message-id] [data-role=assistant]");
  const text = replies[replies.length - 1]?.textContent ?? "";
  if (text !== window.__replyTexts.at(-1)) window.__replyTexts.push(text);
};
new MutationObserver(read).observe(document.body, { subtree: true, childList: true, characterData: true });
`;

const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
const count = (driver, css) => driver.execute("return document.querySelectorAll(arguments[0]).length", css);
const threadText = (driver) => text(driver, "[data-testid=thread-log]");
const replies = (driver) =>
  driver.execute(
    "return [...document.querySelectorAll('[data-message-id] [data-role=assistant]')].map((reply) => reply.textContent)",
  );

describe("a conversation with the agent", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  let shots = 0;
  const shot = async (name) => {
    mkdirSync(SHOTS, { recursive: true });
    shots += 1;
    writeFileSync(join(SHOTS, `${String(shots).padStart(2, "0")}-${name}.png`), await driver.screenshot());
  };
  const send = async (message) => {
    await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, message), "the composer to take a message");
  };
  const click = async (name, scope) => {
    await waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`, 20_000);
  };
  const idle = () =>
    waitFor(
      async () =>
        (await count(driver, "[data-testid=run-status-line]")) === 0 &&
        !(await text(driver, COMPOSER)).includes("Stop"),
      "the agent to be idle",
      30_000,
    );

  before(async () => {
    // Slow enough for a person (and a test) to act while a reply runs.
    platform = await startPlatform({ stepMs: 150 });
    desktop = await startDesktop({ keyring: true });
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("talker"));
    await waitFor(() => count(driver, COMPOSER_FIELD), "the composer", 30_000);
    await idle();
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`conversation ${context.name}`);
  });

  it("streams a reply word by word, with its tool steps as sentences and a helper card", async () => {
    await driver.execute(FOLLOW_REPLY);
    await send("Please write a file, and ask a helper too");
    await waitFor(() => count(driver, "[data-tool-group]"), "the reply's tool steps", 30_000);
    await shot("reply-streaming");
    await waitFor(() => count(driver, "[data-helper-run]"), "the helper card", 30_000);
    await waitFor(async () => (await threadText(driver)).includes("Done."), "the reply's end", 30_000);
    await idle();
    await shot("reply-done");
    const seen = await driver.execute("return window.__replyTexts");
    const echo = seen.filter((shown) => shown.startsWith("You said"));
    assert.ok(echo.length >= 4, `the reply grew word by word (${JSON.stringify(echo)})`);
    const steps = await text(driver, "[data-tool-group]");
    assert.ok(steps.length > 0 && !steps.includes("write_file"), `steps read as sentences: ${steps}`);
    const all = await replies(driver);
    assert.equal(all.filter((reply) => reply.includes("Please write a file")).length, 1, "the reply shows once");
  });

  it("sends attached files, and refuses a fifth file and one over 10 MB with their texts", async () => {
    await driver.execute(DROP_FILES, COMPOSER, [
      { name: "notes.txt", size: 2048, type: "text/plain" },
      { name: "big.bin", size: 12 * MIB, type: "application/octet-stream" },
    ]);
    await waitFor(
      async () =>
        (await threadText(driver)) !== null && (await count(driver, "[data-testid=composer-attachments] li")) === 1,
      "one attached file",
    );
    await waitFor(
      () => driver.execute("return document.body.textContent.includes('Files can be up to 10 MB each.')"),
      "the too-large text",
    );
    await driver.execute(DROP_FILES, COMPOSER, [
      { name: "a.txt", size: 10, type: "text/plain" },
      { name: "b.txt", size: 10, type: "text/plain" },
      { name: "c.txt", size: 10, type: "text/plain" },
      { name: "d.txt", size: 10, type: "text/plain" },
    ]);
    await waitFor(
      () => driver.execute("return document.body.textContent.includes('You can attach up to 4 files to a message.')"),
      "the too-many text",
    );
    assert.equal(await count(driver, "[data-testid=composer-attachments] li"), 4);
    await shot("attachments-limits");
    await send("Here are my notes");
    await waitFor(
      async () => (await threadText(driver)).includes("with 4 attachments"),
      "the reply to the files",
      40_000,
    );
    await idle();
    await shot("attachments-sent");
    assert.equal(await count(driver, "[data-testid=composer-attachments] li"), 0, "the sent files leave the draft");
  });

  it("delivers a message sent while a reply streams as a steering message, not a second reply stream", async () => {
    await send("Take it slow please");
    await waitFor(() => count(driver, "[data-testid=run-status-line]"), "the reply to be running", 20_000);
    await send("and one more thing");
    await shot("steering");
    await waitFor(
      async () => (await threadText(driver)).includes('You said: "and one more thing"'),
      "the steering message's answer",
      60_000,
    );
    await idle();
    const all = await replies(driver);
    assert.equal(all.filter((reply) => reply.includes("Take it slow please")).length, 1);
    assert.equal(all.filter((reply) => reply.includes("and one more thing")).length, 1);
    const users = await driver.execute(
      "return [...document.querySelectorAll('[data-message-id] [data-role=user]')].map((message) => message.textContent)",
    );
    assert.equal(
      users.filter((message) => message.includes("and one more thing")).length,
      1,
      "the steering message shows once",
    );
  });

  it("asks before sending an e-mail; Allow once lets the run go on, Always allow stops the asking", async () => {
    await send("Please approve this e-mail");
    await waitFor(() => count(driver, "[data-testid=tool-approval]"), "the approval card", 30_000);
    await shot("approval-card");
    await click("Allow once", "[data-testid=tool-approval]");
    await waitFor(async () => (await count(driver, "[data-testid=tool-approval]")) === 0, "the card to go");
    await idle();
    await waitFor(() => count(driver, "[data-outcome=approved]"), "the outcome line", 20_000);

    await send("Approve it once more");
    await waitFor(() => count(driver, "[data-testid=tool-approval]"), "the second approval card", 30_000);
    await click("Always allow…", "[data-testid=tool-approval]");
    await click("Always allow", "[data-testid=tool-approval]");
    await waitFor(async () => (await count(driver, "[data-testid=tool-approval]")) === 0, "the second card to go");
    await idle();
    await shot("always-allowed");

    const before = await count(driver, "[data-outcome]");
    await send("And approve a third time");
    await waitFor(
      async () => (await threadText(driver)).includes('You said: "And approve a third time"'),
      "the third reply",
      30_000,
    );
    await idle();
    assert.equal(await count(driver, "[data-testid=tool-approval]"), 0, "no card the third time");
    assert.equal(await count(driver, "[data-outcome]"), before, "nothing was asked");
  });

  it("stops a reply on Stop and offers to continue", async () => {
    await send("Go slow this time");
    // Stopped once the reply has begun: a run stopped before it wrote anything leaves no reply to mark.
    await waitFor(
      async () => (await threadText(driver)).includes('You said: "Go slow this time"'),
      "the reply to begin",
      20_000,
    );
    await click("Stop", COMPOSER);
    await waitFor(() => count(driver, "[data-testid=stopped-notice]"), "the stopped notice", 30_000).catch(
      async (error) => {
        throw new Error(`${error.message}; the thread ends: ${(await threadText(driver)).slice(-300)}`);
      },
    );
    const notice = await text(driver, "[data-testid=stopped-notice]");
    assert.match(notice, /Stopped\./);
    assert.match(notice, /Continue/);
    await shot("stopped");
  });
});
