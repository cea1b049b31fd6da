import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { once } from "node:events";
import { existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CALL } from "./bridge-call.mjs";
import { EXECUTABLE, processEnded, startApp, startDesktop, startScreenshotPortal, waitFor } from "./harness.mjs";
import { lumaroWindow } from "./x-window.mjs";

function launch(env) {
  const child = spawn(EXECUTABLE, [], { env, stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const exited = once(child, "exit").then(([code]) => ({ code, stderr }));
  return { child, exited, stderr: () => stderr };
}

// Closes the main window as the window manager's close button does; an app
// that ends before its window shows fails at once, saying what it printed.
async function closeWindow(env, launched = null) {
  const window = await waitFor(
    () => {
      const child = launched?.child;
      if (child && (child.exitCode !== null || child.signalCode !== null)) {
        throw new Error(
          `the app ended (${child.exitCode ?? child.signalCode}) before its window showed: ${launched.stderr()}`,
        );
      }
      return lumaroWindow(env);
    },
    "the main window",
    60_000,
  );
  execFileSync("python3", [join(import.meta.dirname, "close_window.py"), window], { env });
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
    await closeWindow(desktop.env, app);
    const { code } = await app.exited;
    assert.equal(code, 0);
  });

  it("accepts no WebDriver session without the automation switch", async () => {
    await assert.rejects(startApp(desktop, { automation: false, sessionTimeoutMs: 15_000 }));
  });
});

// Work that waits for the user (a screen selection) must not keep a process
// without a window alive once the window is closed.
describe("closing the window while a capture waits for the user", () => {
  let desktop;
  let portal;
  before(async () => {
    desktop = await startDesktop();
    // The stand-in capture program comes first on the app's PATH.
    const bin = join(desktop.home, "bin");
    mkdirSync(bin);
    desktop.env.PATH = `${bin}:${desktop.env.PATH}`;
    symlinkSync("/usr/bin/WebKitWebDriver", join(bin, "WebKitWebDriver"));
  });
  after(() => {
    portal?.stop();
    desktop?.stop();
  });

  const sleeper = () => join(desktop.home, "capture-sleeper");
  const cases = [
    {
      name: "a capture program that never returns ends with the app, and so does what it started",
      async arrange() {
        writeFileSync(
          join(desktop.home, "bin", "gnome-screenshot"),
          `#!/bin/sh\nsleep 600 &\necho $! > '${sleeper()}'\nwait\n`,
          { mode: 0o755 },
        );
      },
      started: () => existsSync(sleeper()),
      check: () => waitFor(() => processEnded(Number(readFileSync(sleeper(), "utf8"))), "the program's child to end"),
    },
    {
      name: "a portal selection that stays open is closed as the app ends",
      async arrange() {
        portal = await startScreenshotPortal(desktop.env);
        await portal.answer({ silent: true });
      },
      started: () => portal.requests.length === 1,
      check: () => waitFor(() => portal.closed.length === 1, "the portal request to be closed"),
    },
  ];
  for (const { name, arrange, started, check } of cases) {
    it(name, async () => {
      await arrange();
      const app = await startApp(desktop);
      try {
        await waitFor(() => app.driver.execute("return document.querySelector('h1') !== null"), "the start screen");
        const capture = app.driver.executeAsync(CALL, "capture_screenshot", {}).catch(() => null);
        await waitFor(started, "the capture to wait for the user");
        await closeWindow(desktop.env);
        // Promptly; the bound is only there so that a hang fails the test.
        await waitFor(() => processEnded(app.pid), "the app to end", 10_000);
        await check();
        await capture;
      } finally {
        await app.stop();
      }
    });
  }
});
