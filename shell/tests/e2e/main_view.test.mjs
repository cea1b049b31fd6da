import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, afterEach, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { CALL, RECORD_CHANNELS } from "./bridge-call.mjs";
import { PLATFORM, startApp, startPlatform, waitFor } from "./harness.mjs";

// Sends a call without waiting for it: its reply lands in window.__replies[key].
const START = `
const [command, args, key] = arguments;
window.__replies ??= {};
const id = 1000000000 + Math.floor(Math.random() * 1000000000);
document.addEventListener("lumaro-ipc-reply", (event) => {
  const reply = JSON.parse(event.detail);
  if (reply.id === id) window.__replies[key] = reply;
});
document.dispatchEvent(new CustomEvent("lumaro-ipc-call", { detail: JSON.stringify({ id, cmd: command, args }), cancelable: true }));
`;

const startScreen = (driver) =>
  waitFor(() => driver.execute("return document.querySelector('h1') !== null"), "the start screen");

describe("the main webview's documents", () => {
  let platform;
  let app;
  let driver;
  before(async () => {
    platform = await startPlatform();
    app = await startApp();
    driver = app.driver;
    await startScreen(driver);
  });
  after(async () => {
    await app?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app.screenshotOnFailure(context.name);
  });

  it("ends a page's streams when it reloads: the next page's channel gets only its own bytes", async () => {
    await fetch(`${PLATFORM}/__dev/faults`, {
      method: "PUT",
      body: JSON.stringify({ drips: [{ path: "/v1/drip/*", interval_ms: 50 }] }),
    });
    const request = (id, path) => ({ id, url: `${PLATFORM}${path}`, method: "GET", headers: {} });
    const lines = (channel) =>
      driver.execute(
        `return (window.__channels[${channel}] ?? []).filter((m) => m.kind === "chunk").map((m) => m.bytes).join("")`,
      );
    const linesOf = (channel, count, what) =>
      waitFor(async () => {
        const text = await lines(channel);
        return text.split("\n").length > count && text;
      }, what);
    const answersIn = (text) =>
      new Set(
        text
          .split("\n")
          .filter(Boolean)
          .map((line) => line.split(" ")[0]),
      );
    try {
      await driver.execute(RECORD_CHANNELS);
      await driver.execute(
        START,
        "platform_request",
        { request: request("page-1", "/v1/drip/first"), channel: { __channel: 9007 } },
        "first",
      );
      const first = await linesOf(9007, 3, "the first page's stream");
      const [firstAnswer] = answersIn(first);

      await driver.execute("window.__oldPage = true");
      await driver.refresh();
      await waitFor(() => driver.execute("return window.__oldPage === undefined"), "the new page");
      await startScreen(driver);
      await driver.execute(RECORD_CHANNELS);
      // The same channel number as the old page's stream, as a fresh page counts its channels from 1 again.
      await driver.execute(
        START,
        "platform_request",
        { request: request("page-2", "/v1/drip/second"), channel: { __channel: 9007 } },
        "second",
      );
      const second = await linesOf(9007, 6, "the second page's stream");
      const answers = answersIn(second);
      assert.equal(answers.size, 1, `the channel got the lines of ${[...answers]}`);
      assert.ok(!answers.has(firstAnswer));
      const kinds = await driver.execute("return window.__channels[9007].map((m) => m.kind)");
      assert.equal(kinds.filter((kind) => kind === "headers").length, 1);

      // The first page's transfer is gone: its identifier is free again and its connection closed.
      const reused = await driver.executeAsync(CALL, "platform_request", {
        request: request("page-1", "/v1/client/configuration"),
        channel: { __channel: 9008 },
      });
      assert.equal(reused.ok, true, JSON.stringify(reused));
      await waitFor(async () => (await (await fetch(`${PLATFORM}/__dev/drips`)).json()).open === 1, "one open drip");
      assert.equal((await driver.executeAsync(CALL, "cancel_platform_request", { id: "page-2" })).ok, true);
      const ended = await waitFor(
        () => driver.execute("return window.__replies.second ?? null"),
        "the second stream's end",
      );
      assert.equal(ended.error, "Request cancelled");
    } finally {
      await fetch(`${PLATFORM}/__dev/faults`, { method: "DELETE" }).catch(() => undefined);
    }
  });

  it("stays on the app's origin: no navigation away, no new window", async () => {
    const seen = [];
    const server = createServer((req, res) => {
      seen.push(req.url);
      res.end("<h1>away</h1>");
    });
    await new Promise((done) => server.listen(0, "127.0.0.1", done));
    const away = `http://127.0.0.1:${server.address().port}`;
    try {
      const tries = [
        `location.href = "${away}/assigned"`,
        `const a = document.createElement("a"); a.href = "${away}/link"; document.body.append(a); a.click()`,
        `const f = document.createElement("form"); f.method = "post"; f.action = "${away}/form"; document.body.append(f); f.submit()`,
        `window.open("${away}/window")`,
        `const a = document.createElement("a"); a.href = "${away}/blank"; a.target = "_blank"; document.body.append(a); a.click()`,
        // What dropping a file onto the window would load.
        `location.href = "file:///etc/hostname"`,
      ];
      for (const script of tries) {
        await driver.execute(script);
        await delay(700);
        assert.equal(await driver.execute("return location.origin"), "lumaro://localhost", script);
      }
      assert.deepEqual(seen, []);
      assert.equal((await driver.command("GET", "/window/handles")).length, 1);
      await driver.refresh();
      await startScreen(driver);
    } finally {
      server.close();
    }
  });
});
