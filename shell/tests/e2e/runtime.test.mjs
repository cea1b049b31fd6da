import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { CALL, RECORD_CHANNELS } from "./bridge-call.mjs";
import { PLATFORM, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";

const platformState = (driver) =>
  driver.execute("return document.querySelector('[data-platform-state]')?.getAttribute('data-platform-state') ?? null");

describe("the platform runtime inside the app", () => {
  let platform;
  before(async () => {
    platform = await startPlatform();
  });
  after(() => platform?.stop());

  it("starts against the local platform and publishes ready, signed out", async () => {
    const desktop = await startDesktop({ keyring: true });
    const app = await startApp(desktop);
    try {
      await waitFor(async () => (await platformState(app.driver)) === "ready", "the ready runtime", 30_000);
      const phase = await app.driver.execute(
        "return document.querySelector('[data-platform-state]').dataset.sessionPhase",
      );
      assert.equal(phase, "signedOut");
    } finally {
      await app.stop();
      desktop.stop();
    }
  });

  it("streams a platform response through the shell into the page, and cancels a stalled one", async () => {
    const desktop = await startDesktop();
    const app = await startApp(desktop);
    const driver = app.driver;
    try {
      await waitFor(() => driver.execute("return document.querySelector('h1') !== null"), "the start screen");
      await driver.execute(RECORD_CHANNELS);
      const base = PLATFORM;
      const request = (id, path) => ({
        id,
        url: `${base}${path}`,
        method: "GET",
        headers: { accept: "application/json" },
      });
      const done = await driver.executeAsync(CALL, "platform_request", {
        request: request("e2e-1", "/v1/client/configuration"),
        channel: { __channel: 9001 },
      });
      assert.equal(done.ok, true, JSON.stringify(done));
      await waitFor(
        () => driver.execute("return (window.__channels[9001] ?? []).some((m) => m.kind === 'end')"),
        "the end of the response",
      );
      const messages = await driver.execute("return window.__channels[9001]");
      assert.equal(messages[0].kind, "headers");
      assert.equal(messages[0].status, 200);
      assert.equal(messages.at(-1).kind, "end");
      const body = messages
        .filter((m) => m.kind === "chunk")
        .map((m) => m.bytes)
        .join("");
      assert.equal(typeof JSON.parse(body).dashboard_url, "string");

      await fetch(`${base}/__dev/faults`, {
        method: "PUT",
        body: JSON.stringify({ stalls: [{ path: "/v1/agents/home" }] }),
      });
      const pending = driver.executeAsync(CALL, "platform_request", {
        request: request("e2e-2", "/v1/agents/home"),
        channel: { __channel: 9002 },
      });
      await delay(500);
      const cancel = await driver.executeAsync(CALL, "cancel_platform_request", { id: "e2e-2" });
      assert.equal(cancel.ok, true);
      const cancelled = await pending;
      assert.equal(cancelled.error, "Request cancelled");
      assert.equal(await driver.execute("return (window.__channels[9002] ?? []).some((m) => m.kind === 'end')"), false);
    } finally {
      await fetch(`${PLATFORM}/__dev/faults`, { method: "DELETE" }).catch(() => undefined);
      await app.stop();
      desktop.stop();
    }
  });

  it("publishes secureStorage when there is no secret store", async () => {
    const desktop = await startDesktop({ keyring: false });
    const app = await startApp(desktop);
    try {
      await waitFor(
        async () => (await platformState(app.driver)) === "secureStorage",
        "the secure storage gate",
        30_000,
      );
      const gate = await app.driver.execute("return document.querySelector('[role=alert]').textContent");
      assert.match(gate, /saved sign-in/);
    } finally {
      await app.stop();
      desktop.stop();
    }
  });
});
