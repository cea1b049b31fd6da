import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { ROOT, startApp, startDesktop, waitFor } from "./harness.mjs";

// The development build talks to the local platform on this port.
const PLATFORM_PORT = 47821;

async function startPlatform() {
  const data = mkdtempSync(join(tmpdir(), "lumaro-platform-"));
  const child = spawn(
    process.execPath,
    ["--import", "tsx", "src/main.ts", "--port", String(PLATFORM_PORT), "--data", join(data, "platform.sqlite")],
    { cwd: join(ROOT, "devplatform"), stdio: "ignore" },
  );
  for (let attempt = 0; ; attempt += 1) {
    try {
      await fetch(`http://127.0.0.1:${PLATFORM_PORT}/v1/client/configuration`);
      break;
    } catch (error) {
      if (attempt > 100) throw error;
      await delay(100);
    }
  }
  return {
    stop() {
      child.kill();
      rmSync(data, { recursive: true, force: true });
    },
  };
}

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
      const phase = await app.driver.execute("return document.querySelector('[data-platform-state]').dataset.sessionPhase");
      assert.equal(phase, "signedOut");
    } finally {
      await app.stop();
      desktop.stop();
    }
  });

  it("publishes secureStorage when there is no secret store", async () => {
    const desktop = await startDesktop({ keyring: false });
    const app = await startApp(desktop);
    try {
      await waitFor(async () => (await platformState(app.driver)) === "secureStorage", "the secure storage gate", 30_000);
      const gate = await app.driver.execute("return document.querySelector('[role=alert]').textContent");
      assert.match(gate, /saved sign-in/);
    } finally {
      await app.stop();
      desktop.stop();
    }
  });
});
