// The conversation in the real app against the local platform: a reply
// streamed word by word with its tool steps and helper card, attachments and
// their limits, steering while a reply runs, approvals, and stopping a reply.
// A screenshot of each step is kept under artifacts/e2e/conversation.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, afterEach, before, describe, it } from "node:test";
import { CONTRAST_REPORT, setAppearance } from "./contrast.mjs";
import { CLICK_BUTTON, COMPOSER, COMPOSER_FIELD, DROP_FILES, SEND_MESSAGE } from "./conversation-page.mjs";
import {
  ARTIFACTS,
  screenshots,
  startApp,
  startDesktop,
  startPlatform,
  startScreenshotPortal,
  waitFor,
} from "./harness.mjs";
import { newcomer, signInWithAgent } from "./sign-in.mjs";

const SHOTS = join(ARTIFACTS, "conversation");
const MIB = 1024 * 1024;
// A one-pixel picture, as the desktop's screenshot portal saves it.
const SCREENSHOT = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);
// Chooses the open menu's item of the given text.
const CHOOSE_MENU_ITEM = `
const item = [...document.querySelectorAll("[role=menuitem]")].find((candidate) => candidate.textContent.trim() === arguments[0]);
item?.click();
return item !== undefined;
`;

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
  let portal;
  const shot = screenshots("conversation", () => driver);
  const send = async (message) => {
    await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, message), "the composer to take a message");
  };
  // Sends a message and waits until the reply shows the given text and the agent is idle again.
  const sendAndAwait = async (message, reply, what) => {
    await send(message);
    await waitFor(async () => (await threadText(driver)).includes(reply), what, 40_000);
    await idle();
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
    portal = await startScreenshotPortal(desktop.env);
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("talker"));
    await waitFor(() => count(driver, COMPOSER_FIELD), "the composer", 30_000);
    await idle();
  });
  after(async () => {
    await app?.stop();
    portal?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`conversation ${context.name}`);
  });

  it("lines up the set-up checklist's rows, links and buttons alike", async () => {
    const edges = await waitFor(
      () =>
        driver.execute(`
          const rows = [...(document.querySelector("[data-testid=setup-checklist]")?.children ?? [])].slice(1);
          return rows.length === 2 ? rows.map((row) => Math.round(row.querySelector("svg:last-of-type").getBoundingClientRect().right)) : null;
        `),
      "the set-up checklist",
      20_000,
    );
    assert.equal(edges[0], edges[1], `the chevrons' right edges: ${edges}`);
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
    await sendAndAwait("Here are my notes", "with 4 attachments", "the reply to the files");
    await shot("attachments-sent");
    assert.equal(await count(driver, "[data-testid=composer-attachments] li"), 0, "the sent files leave the draft");
  });

  it("attaches a screenshot taken from the add menu, and sends it", async () => {
    const picture = join(desktop.home, "Screenshot from 2026-01-05 14-03-00.png");
    writeFileSync(picture, SCREENSHOT);
    await portal.answer({ response: 0, uri: pathToFileURL(picture).href });
    await driver.click("[data-testid=composer-add]");
    await waitFor(() => driver.execute(CHOOSE_MENU_ITEM, "Take a screenshot"), "the screenshot item");
    await waitFor(
      async () => (await count(driver, "[data-testid=composer-attachments] li img")) === 1,
      "the screenshot's tile",
      20_000,
    );
    await shot("screenshot-attached");
    await sendAndAwait(
      "Here is my screen",
      'You said: "Here is my screen" with 1 attachment',
      "the screenshot's reply",
    );
    await waitFor(
      () =>
        driver.execute(
          "return [...document.querySelectorAll('[data-message-id] [data-role=user]')].some((message) => message.textContent.includes('Here is my screen') && message.querySelector('img') !== null)",
        ),
      "the sent message's picture",
      20_000,
    );
    await shot("screenshot-sent");
    assert.equal(
      await count(driver, "[data-testid=composer-attachments] li"),
      0,
      "the sent screenshot leaves the draft",
    );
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
    await sendAndAwait("And approve a third time", 'You said: "And approve a third time"', "the third reply");
    assert.equal(await count(driver, "[data-testid=tool-approval]"), 0, "no card the third time");
    assert.equal(await count(driver, "[data-outcome]"), before, "nothing was asked");
  });

  it("stops a reply on Stop and offers to continue", async () => {
    // Stamps: 200 more words at 150 ms each, so the reply is certainly still streaming when Stop is pressed.
    await send("Stop during the stamps");
    // Stopped once the first text is stored, which the first stamp follows: a text cut short is not kept, so a
    // run stopped inside its first text leaves no reply to mark.
    await waitFor(
      async () => /You said: "Stop during the stamps"\.[^]*\b1\d{12}\b/.test(await threadText(driver)),
      "the reply's first text stored and its stamps streaming",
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

  it("reads well in light and dark, with its replies, tool steps, approvals and notices", async () => {
    for (const preference of ["light", "dark"]) {
      await setAppearance(driver, preference);
      await waitFor(() => count(driver, "[data-tool-group]"), "the thread's tool steps", 30_000);
      await waitFor(() => count(driver, COMPOSER_FIELD), "the composer");
      await shot(`contrast-${preference}`);
      const report = await driver.execute(CONTRAST_REPORT);
      writeFileSync(join(SHOTS, `contrast-${preference}.json`), JSON.stringify(report, null, 2));
      assert.ok(
        report.checked.filter(({ kind }) => kind === "thread text").length >= 10,
        `too little of the thread checked: ${JSON.stringify(report.checked)}`,
      );
      assert.deepEqual(report.failures, [], `${preference}: ${JSON.stringify(report.failures, null, 2)}`);
      // The message field draws no ring of its own: the composer around it shows the focus.
      const ring = await driver.execute(
        "document.querySelector(arguments[0]).focus(); return getComputedStyle(document.querySelector(arguments[1])).outlineStyle",
        COMPOSER_FIELD,
        COMPOSER,
      );
      assert.notEqual(ring, "none", "the focused composer shows a ring");
    }
    await setAppearance(driver, "light");
  });

  it("rides out the platform going down mid-reply: Reconnecting…, then the whole reply once, and talks on", async () => {
    const message = "Write out the stamps";
    const said = `You said: "${message}"`;
    await send(message);
    // Killed while the reply's second text streams, once its first is written.
    await waitFor(
      async () => /You said: "Write out the stamps"\.[^]*\b1\d{12}\b/.test(await threadText(driver)),
      "the reply's first text stored and its second streaming",
      30_000,
    );
    platform.kill();
    await waitFor(
      async () => (await text(driver, "[data-testid=connection-banner]")).includes("Reconnecting…"),
      "the reconnecting banner",
      30_000,
    );
    await shot("reconnecting");

    await platform.restart();
    await waitFor(
      async () => (await count(driver, "[data-testid=connection-banner]")) === 0,
      "the banner to go",
      60_000,
    );
    // The platform carries the reply on after its restart, to its end: no "Stopped.", no word twice.
    await waitFor(
      async () => (await replies(driver)).some((reply) => reply.includes(said) && reply.includes("Done.")),
      "the reply to finish",
      60_000,
    );
    await idle();
    await shot("reconnected");
    const answers = (await replies(driver)).filter((reply) => reply.includes(said));
    assert.equal(answers.length, 1, `the reply shows once: ${JSON.stringify(answers)}`);
    assert.equal(answers[0].split(said).length, 2, `its text is not doubled: ${answers[0]}`);
    assert.equal(answers[0].split("Done.").length, 2, `it ends once: ${answers[0]}`);
    // The reply's texts are blocks of their own, so its text runs the last stamp into "Done.": no word boundary.
    const stamps = answers[0].match(/(?<!\d)1\d{12}(?!\d)/g) ?? [];
    assert.equal(stamps.length, 200, `the words before and after the restart: ${answers[0]}`);
    assert.deepEqual(stamps, [...new Set(stamps)].sort(), "each word once, in the order written");
    assert.equal(await count(driver, "[data-testid=stopped-notice]"), 0, "no stopped notice");

    await sendAndAwait("Are you back", 'You said: "Are you back"', "a reply after the restart");
    assert.equal((await replies(driver)).filter((reply) => reply.includes('"Are you back"')).length, 1);
  });
});
