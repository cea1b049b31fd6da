import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { after, afterEach, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { CALL, RECORD_EVENTS } from "./bridge-call.mjs";
import { startApp, waitFor } from "./harness.mjs";

const acl = (name) => `Command ${name} not allowed by ACL`;

describe("the shell under WebDriver", () => {
  let app;
  let driver;

  before(async () => {
    app = await startApp();
    driver = app.driver;
  });

  after(async () => {
    await app?.stop();
  });

  afterEach(async (context) => {
    if (context.signal?.aborted || context.failed) await app.screenshotOnFailure(context.name);
  });

  const text = (css) => driver.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, css);

  it("opens the window titled Lumaro and paints the start screen with the version from the shell", async () => {
    await waitFor(() => text("[data-testid=application-version]"), "the version on the start screen");
    assert.equal(await text("h1"), "Lumaro");
    assert.equal(await text("[data-testid=application-version]"), "1.16.34");
    assert.equal(await driver.title(), "Lumaro");
    const windows = execFileSync("xwininfo", ["-root", "-tree"], { env: app.desktop.env, encoding: "utf8" });
    assert.match(windows, /"Lumaro"/);
    const png = await driver.screenshot();
    assert.ok(png.length > 1000, "a painted screenshot");
  });

  it("serves index.html with its policy for a deep link on reload", async () => {
    await driver.navigate("lumaro://localhost/config/account");
    await driver.refresh();
    assert.equal(await driver.url(), "lumaro://localhost/config/account");
    await waitFor(() => text("h1"), "the start screen at a deep link");
    const served = await driver.executeAsync(`
      const done = arguments[0];
      fetch(location.href).then(async (r) => done({
        policy: r.headers.get("content-security-policy"), type: r.headers.get("content-type"), body: await r.text(),
      }), (e) => done({ error: String(e) }));
    `);
    assert.ok(!served.error, served.error);
    assert.match(served.type, /^text\/html/);
    assert.match(served.body, /DesktopApplication\.js/);
    assert.match(
      served.policy,
      /^default-src 'self'; script-src 'self'( 'sha256-[A-Za-z0-9+/]{43}=')+; style-src 'self' 'unsafe-inline';/,
    );
    assert.match(served.policy, /frame-src blob: https:\/\/\S+; object-src 'none'; base-uri 'self'$/);
  });

  it("refuses an inline script and applies an inline style attribute", async () => {
    const result = await driver.executeAsync(`
      const done = arguments[0];
      const violations = [];
      document.addEventListener("securitypolicyviolation", (e) => violations.push(e.violatedDirective));
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true";
      document.body.appendChild(script);
      const box = document.createElement("div");
      box.setAttribute("style", "color: rgb(1, 2, 3)");
      document.body.appendChild(box);
      setTimeout(() => done({ ran: window.__inlineRan === true, violations, color: getComputedStyle(box).color }), 200);
    `);
    assert.equal(result.ran, false);
    assert.ok(
      result.violations.some((d) => d.startsWith("script-src")),
      JSON.stringify(result.violations),
    );
    assert.equal(result.color, "rgb(1, 2, 3)");
  });

  it("answers the page's own calls and refuses unknown and wrongly cased commands with the ACL text", async () => {
    const version = await driver.executeAsync(CALL, "app|version", {});
    assert.equal(version.ok, true);
    assert.equal(version.value, "1.16.34");
    for (const name of ["delete_everything", "App|version", "get_Platform_Config", "plugin:updater|check"]) {
      const reply = await driver.executeAsync(CALL, name, {});
      assert.equal(reply.ok, false, name);
      assert.equal(reply.error, acl(name));
    }
  });

  it("refuses every call from a cross-origin frame inside the main webview, and runs nothing", async () => {
    await driver.execute(RECORD_EVENTS);
    const listening = await driver.executeAsync(CALL, "event|listen", { event: "probe", handler: 7 });
    assert.equal(listening.ok, true, JSON.stringify(listening));

    await driver.execute(`
      const frame = document.createElement("iframe");
      frame.setAttribute("sandbox", "allow-scripts");
      frame.src = URL.createObjectURL(new Blob(["<p id=inside>frame</p>"], { type: "text/html" }));
      document.body.appendChild(frame);
    `);
    const frame = await waitFor(() => driver.find("iframe").catch(() => null), "the frame");
    await driver.switchToFrame(frame);
    await waitFor(() => text("#inside"), "the frame's document");
    assert.equal(await driver.execute("return origin"), "null");
    for (const [name, args] of [
      ["event|emit", { event: "probe", payload: "from the frame" }],
      ["app|version", {}],
    ]) {
      const reply = await driver.executeAsync(CALL, name, args);
      assert.deepEqual(reply.error, acl(name), JSON.stringify(reply));
    }
    await driver.switchToFrame(null);

    const cased = await driver.executeAsync(CALL, "Event|emit", { event: "probe", payload: "cased" });
    assert.equal(cased.error, acl("Event|emit"));
    await delay(300);
    assert.deepEqual(await driver.execute("return window.__received"), []);

    const own = await driver.executeAsync(CALL, "event|emit", { event: "probe", payload: "from the page" });
    assert.equal(own.ok, true);
    const received = await waitFor(
      async () =>
        (await driver.execute("return window.__received")).length > 0 && driver.execute("return window.__received"),
      "the page's own event",
    );
    assert.deepEqual(
      received.map((d) => d.payload),
      ["from the page"],
    );
  });
});
