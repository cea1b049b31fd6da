import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { after, afterEach, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { CALL, RECORD_EVENTS } from "./bridge-call.mjs";
import { join } from "node:path";
import { EXECUTABLE, ROOT, openWithApp, startApp, waitFor } from "./harness.mjs";
import { lumaroWindow } from "./x-window.mjs";

const EVENT = "lumaro-auth-callback";
const callbackUrl = (request, state) => `app.lumaro.desktop://auth/complete?request=${request}&state=${state}`;

describe("the desktop sign-in callback", () => {
  let app;
  let driver;

  const callbacks = async () => (await driver.execute("return window.__received")).filter((d) => d.event === EVENT);

  before(async () => {
    app = await startApp();
    driver = app.driver;
    await waitFor(() => driver.execute("return document.readyState === 'complete'"), "the page");
    await driver.execute(RECORD_EVENTS);
    const listening = await driver.executeAsync(CALL, "event|listen", { event: EVENT, handler: 1 });
    assert.equal(listening.ok, true, JSON.stringify(listening));
  });

  after(async () => {
    await app?.stop();
  });

  afterEach(async (context) => {
    if (context.signal?.aborted || context.failed) await app.screenshotOnFailure(context.name);
  });

  it("refuses a malformed registration with its text", async () => {
    const reply = await driver.executeAsync(CALL, "set_desktop_auth_request", { requestId: "req", state: "a.b" });
    assert.deepEqual([reply.ok, reply.error], [false, "Invalid sign-in request"]);
  });

  it("wakes the page when a second launch brings a matching callback, and the second process ends", async () => {
    const set = await driver.executeAsync(CALL, "set_desktop_auth_request", {
      requestId: "req_e2e-1",
      state: "st_e2e-2",
    });
    assert.equal(set.ok, true, JSON.stringify(set));

    const ignored = await openWithApp(app.desktop.env, callbackUrl("req_e2e-1", "other"));
    assert.equal(ignored.code, 0);
    const second = await openWithApp(app.desktop.env, callbackUrl("req_e2e-1", "st_e2e-2"));
    assert.equal(second.code, 0, second.stderr);

    const received = await waitFor(async () => (await callbacks()).length > 0 && callbacks(), "the callback event");
    assert.deepEqual(
      received.map((d) => d.payload),
      [{ route: "desktop-auth", request_id: "req_e2e-1", state: "st_e2e-2" }],
    );
  });

  it("raises the main window above another program's window that covers it", async () => {
    const env = app.desktop.env;
    const helper = join(import.meta.dirname, "x_stack.py");
    const lumaro = parseInt(lumaroWindow(env), 16);
    const cover = spawn("python3", [helper, "cover"], { env, stdio: ["pipe", "pipe", "inherit"] });
    const [line] = await once(cover.stdout, "data");
    const coverId = parseInt(String(line), 16);
    const stacking = () =>
      execFileSync("python3", [helper, "order"], { env, encoding: "utf8" })
        .trim()
        .split("\n")
        .map((id) => parseInt(id, 16));
    const above = (top, bottom) => stacking().indexOf(top) > stacking().indexOf(bottom);
    try {
      assert.ok(above(coverId, lumaro), "the other window starts on top");
      const set = await driver.executeAsync(CALL, "set_desktop_auth_request", {
        requestId: "req_raise",
        state: "st_raise",
      });
      assert.equal(set.ok, true, JSON.stringify(set));
      const before = (await callbacks()).length;
      assert.equal((await openWithApp(app.desktop.env, callbackUrl("req_raise", "st_raise"))).code, 0);
      await waitFor(async () => (await callbacks()).length > before, "the callback event");
      assert.ok(above(lumaro, coverId), "the main window is on top");
    } finally {
      cover.stdin.end();
      await once(cover, "exit");
    }
  });

  it("stays quiet once the registration is withdrawn", async () => {
    const before = (await callbacks()).length;
    const cleared = await driver.executeAsync(CALL, "clear_desktop_auth_request", { requestId: "req_e2e-1" });
    assert.equal(cleared.ok, true, JSON.stringify(cleared));
    assert.equal((await openWithApp(app.desktop.env, callbackUrl("req_e2e-1", "st_e2e-2"))).code, 0);
    await delay(500);
    assert.equal((await callbacks()).length, before);
  });

  it("is reached through the desktop entry that the run script installs", async () => {
    const env = app.desktop.env;
    execFileSync(join(ROOT, "scripts/install-desktop-entry"), [EXECUTABLE], { env, stdio: "ignore" });
    const handler = execFileSync("gio", ["mime", "x-scheme-handler/app.lumaro.desktop"], { env, encoding: "utf8" });
    assert.match(handler, /app\.lumaro\.desktop\.desktop/);

    const set = await driver.executeAsync(CALL, "set_desktop_auth_request", {
      requestId: "req_entry",
      state: "st_entry",
    });
    assert.equal(set.ok, true, JSON.stringify(set));
    const before = (await callbacks()).length;
    execFileSync("gio", ["open", callbackUrl("req_entry", "st_entry")], { env, stdio: "ignore" });
    const received = await waitFor(async () => {
      const all = await callbacks();
      return all.length > before && all;
    }, "the callback through the desktop");
    assert.deepEqual(received.at(-1).payload, { route: "desktop-auth", request_id: "req_entry", state: "st_entry" });
  });

  it("checks the storage key before touching the secret store", async () => {
    const reply = await driver.executeAsync(CALL, "read_auth_session", { key: "other.key" });
    assert.deepEqual([reply.ok, reply.error], [false, "Invalid authentication storage key"]);
  });
});
