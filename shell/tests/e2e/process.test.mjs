import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { EXECUTABLE, startApp, startDesktop, waitFor } from "./harness.mjs";

function launch(env) {
  const child = spawn(EXECUTABLE, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = once(child, "exit").then(([code]) => ({ code, stderr }));
  return { child, exited };
}

function lumaroWindow(env) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { env, encoding: "utf8" });
  return tree.match(/^\s*(0x[0-9a-f]+) "Lumaro":/m)?.[1] ?? null;
}

describe("the process", () => {
  let desktop;
  before(async () => {
    desktop = await startDesktop();
  });
  after(() => desktop?.stop());

  it("ends with status 101 and says why when the application cannot be built", async () => {
    const env = { ...desktop.env };
    delete env.DISPLAY;
    const { code, stderr } = await launch(env).exited;
    assert.equal(code, 101);
    assert.match(stderr, /^Unable to start the desktop application/m);
  });

  it("ends with status 0 when the main window is closed", async () => {
    const app = launch(desktop.env);
    const window = await waitFor(() => lumaroWindow(desktop.env), "the main window");
    execFileSync("python3", [join(import.meta.dirname, "close_window.py"), window], { env: desktop.env });
    const { code } = await app.exited;
    assert.equal(code, 0);
  });

  it("accepts no WebDriver session without the automation switch", async () => {
    await assert.rejects(startApp(desktop, { automation: false, sessionTimeoutMs: 15_000 }));
  });
});
