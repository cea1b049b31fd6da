// Runs the real executable under Xvfb with a private D-Bus session and private
// XDG folders, driven through WebKitWebDriver.
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { WebDriver } from "./webdriver.mjs";

export const ROOT = resolve(import.meta.dirname, "../../..");
export const EXECUTABLE = process.env.LUMARO_EXECUTABLE ?? join(ROOT, "build/lumaro");
export const ARTIFACTS = join(ROOT, "artifacts/e2e");

function portFree(port) {
  return new Promise((done) => {
    const server = createServer();
    server.once("error", () => done(false));
    server.listen(port, "127.0.0.1", () => server.close(() => done(true)));
  });
}

export function freePort() {
  return new Promise((done, fail) => {
    const server = createServer();
    server.once("error", fail);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => done(port));
    });
  });
}

// Starts a process and resolves with the first line it writes to the given fd.
function startAndRead(command, args, options, fd) {
  const stdio = ["ignore", "pipe", "pipe"];
  if (fd === 3) stdio.push("pipe");
  const child = spawn(command, args, { ...options, stdio });
  return new Promise((done, fail) => {
    let text = "";
    child.stdio[fd].on("data", (chunk) => {
      text += chunk;
      const line = text.split("\n")[0];
      if (text.includes("\n")) done({ child, line: line.trim() });
    });
    child.once("exit", (code) => fail(new Error(`${command} exited with ${code}`)));
  });
}

export async function startDisplay() {
  const framebuffer = mkdtempSync(join(tmpdir(), "lumaro-fb-"));
  const { child, line } = await startAndRead(
    "Xvfb",
    ["-displayfd", "3", "-screen", "0", "1280x900x24", "-nolisten", "tcp", "-fbdir", framebuffer],
    {},
    3,
  );
  return {
    display: `:${line}`,
    screen: () => readScreen(join(framebuffer, "Xvfb_screen0")),
    stop: () => {
      child.kill();
      rmSync(framebuffer, { recursive: true, force: true });
    },
  };
}

// The virtual screen as Xvfb keeps it (an XWD file): width, height and a
// function giving the [r, g, b] of a pixel. Everything drawn, child webviews
// included, is there.
function readScreen(file) {
  const data = readFileSync(file);
  const field = (i) => data.readUInt32BE(i * 4);
  const headerSize = field(0);
  const width = field(4);
  const height = field(5);
  const bytesPerLine = field(12);
  const colors = field(19);
  const pixels = headerSize + colors * 12;
  return {
    width,
    height,
    pixel(x, y) {
      const at = pixels + y * bytesPerLine + x * 4;
      return [data[at + 2], data[at + 1], data[at]];
    },
  };
}

// The bounding box of the pixels of one colour (each channel within 6) inside
// a region of the screen, or null.
export function findColour(screen, [r, g, b], region = { x: 0, y: 0, width: screen.width, height: screen.height }) {
  const near = (a, c) => Math.abs(a - c) <= 6;
  let box = null;
  const right = Math.min(screen.width, region.x + region.width);
  const bottom = Math.min(screen.height, region.y + region.height);
  for (let y = Math.max(0, region.y); y < bottom; y += 1) {
    for (let x = Math.max(0, region.x); x < right; x += 1) {
      const [pr, pg, pb] = screen.pixel(x, y);
      if (!near(pr, r) || !near(pg, g) || !near(pb, b)) continue;
      box = box ?? { left: x, top: y, right: x, bottom: y };
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
  }
  return box && { x: box.left, y: box.top, width: box.right - box.left + 1, height: box.bottom - box.top + 1 };
}

// Numbered screenshots of a test file under artifacts/e2e/<folder>: shot(name)
// saves "01-name.png", "02-…". `driver` gives the current WebDriver session,
// which a restart of the app replaces.
export function screenshots(folder, driver) {
  const dir = join(ARTIFACTS, folder);
  let count = 0;
  return async (name) => {
    mkdirSync(dir, { recursive: true });
    count += 1;
    writeFileSync(join(dir, `${String(count).padStart(2, "0")}-${name}.png`), await driver().screenshot());
  };
}

// A session bus that starts no service by itself: what a test needs, it starts.
const BUS_CONFIG = `<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
`;

export async function startBus(env, home) {
  const config = join(home, "bus.conf");
  writeFileSync(config, BUS_CONFIG);
  const { child, line } = await startAndRead(
    "dbus-daemon",
    [`--config-file=${config}`, "--nofork", "--nopidfile", "--print-address=1"],
    { env },
    1,
  );
  return { address: line, stop: () => child.kill() };
}

// An unlocked Secret Service on the desktop's bus.
async function startKeyring(env) {
  const child = spawn("gnome-keyring-daemon", ["--foreground", "--unlock", "--components=secrets"], {
    env,
    stdio: ["pipe", "ignore", "ignore"],
  });
  child.stdin.end("lumaro-e2e-keyring");
  for (let attempt = 0; attempt < 100; attempt += 1) {
    try {
      execFileSync(
        "gdbus",
        ["introspect", "--session", "--dest", "org.freedesktop.secrets", "--object-path", "/org/freedesktop/secrets"],
        { env, stdio: "ignore" },
      );
      return { stop: () => child.kill() };
    } catch {
      await delay(100);
    }
  }
  child.kill();
  throw new Error("the keyring did not start");
}

// The desktop's default browser and mail program, as far as the app can
// tell: a handler that writes each address it receives to a file.
function installLinkRecorder(dirs, file) {
  const applications = join(dirs.data, "applications");
  mkdirSync(applications, { recursive: true });
  const script = join(dirs.data, "record-link.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${file}'\n`, { mode: 0o755 });
  const schemes = ["http", "https", "mailto"].map((s) => `x-scheme-handler/${s}`);
  writeFileSync(
    join(applications, "lumaro-test-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Link recorder\nExec=${script} %u\nMimeType=${schemes.join(";")};\nNoDisplay=true\n`,
  );
  writeFileSync(
    join(dirs.config, "mimeapps.list"),
    `[Default Applications]\n${schemes.map((s) => `${s}=lumaro-test-browser.desktop`).join("\n")}\n`,
  );
}

/** A display, a bus and private folders: the desktop session the app runs in. */
export async function startDesktop({ keyring = false } = {}) {
  const home = mkdtempSync(join(tmpdir(), "lumaro-e2e-"));
  const dirs = {};
  for (const name of ["data", "cache", "config", "runtime"]) {
    dirs[name] = join(home, name);
    mkdirSync(dirs[name], { recursive: true, mode: 0o700 });
  }
  installLinkRecorder(dirs, join(home, "opened-links.txt"));
  const display = await startDisplay();
  const env = {
    LUMARO_TEST_TOOL_STATE_EXPIRY_MS: "1500",
    PATH: process.env.PATH,
    HOME: home,
    LANG: "C.UTF-8",
    DISPLAY: display.display,
    XDG_DATA_HOME: dirs.data,
    XDG_CACHE_HOME: dirs.cache,
    XDG_CONFIG_HOME: dirs.config,
    XDG_RUNTIME_DIR: dirs.runtime,
    GDK_BACKEND: "x11",
    NO_AT_BRIDGE: "1",
    GTK_A11Y: "none",
  };
  const bus = await startBus(env, home);
  env.DBUS_SESSION_BUS_ADDRESS = bus.address;
  const secrets = keyring ? await startKeyring(env) : null;
  const links = join(home, "opened-links.txt");
  return {
    env,
    home,
    screen: display.screen,
    openedLinks: () => (existsSync(links) ? readFileSync(links, "utf8").split("\n").filter(Boolean) : []),
    stop() {
      secrets?.stop();
      bus.stop();
      display.stop();
      // The app's helper processes may still be writing their caches as they end.
      try {
        rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
      } catch {
        // a leftover temporary folder is no test failure
      }
    },
  };
}

const APP_ID = "app.lumaro.desktop";

/**
 * Waits until a process has ended; one still running after `graceMs` is
 * ended with SIGTERM (then SIGKILL), said on standard error, so that it can
 * never hold the app's name for the next test.
 */
async function endProcess(pid, what, graceMs = 15_000) {
  const ended = async (ms) => {
    for (const deadline = Date.now() + ms; Date.now() < deadline; await delay(100)) {
      if (processEnded(pid)) return true;
    }
    return processEnded(pid);
  };
  if (await ended(graceMs)) return;
  console.error(`ending ${what} (process ${pid}), which had not ended by itself`);
  for (const signal of ["SIGTERM", "SIGKILL"]) {
    try {
      process.kill(pid, signal);
    } catch {
      return;
    }
    if (await ended(5_000)) return;
  }
  throw new Error(`${what} (process ${pid}) did not end`);
}

/** Asks the desktop's session bus itself about a name. */
const askBus = (env, method, name) =>
  busCall(env, "org.freedesktop.DBus", "/org/freedesktop/DBus", "--method", `org.freedesktop.DBus.${method}`, name);

/** Whether a name has an owner on the desktop's session bus. */
export function nameOwned(env, name) {
  return askBus(env, "NameHasOwner", name).includes("true");
}

/** The process that holds the app's name on the desktop's bus, or null. */
export function appProcess(env) {
  try {
    return Number(askBus(env, "GetConnectionUnixProcessID", APP_ID).match(/uint32 (\d+)/)[1]);
  } catch {
    return null;
  }
}

/** Whether a process has ended (a zombie that nobody reaped yet included). */
export function processEnded(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    return stat.slice(stat.lastIndexOf(")") + 2).startsWith("Z");
  } catch {
    return true;
  }
}

/**
 * The fake desktop portal of screenshot_portal.py on the desktop's bus:
 * `answer` queues the answer to the next request; `requests` and `closed`
 * collect what the app asked.
 */
export async function startScreenshotPortal(env) {
  const child = spawn("/usr/bin/python3", [join(import.meta.dirname, "screenshot_portal.py")], {
    env,
    stdio: ["pipe", "pipe", "inherit"],
  });
  const portal = { requests: [], closed: [], queued: 0, ready: false };
  let buffer = "";
  child.stdout.on("data", (chunk) => {
    buffer += chunk;
    for (let at = buffer.indexOf("\n"); at >= 0; at = buffer.indexOf("\n")) {
      const line = JSON.parse(buffer.slice(0, at));
      buffer = buffer.slice(at + 1);
      if (line.ready) portal.ready = true;
      else if (line.queued) portal.queued += 1;
      else if (line.closed) portal.closed.push(line.closed);
      else portal.requests.push(line);
    }
  });
  await waitFor(() => portal.ready, "the screenshot portal");
  portal.answer = async (answer) => {
    const before = portal.queued;
    child.stdin.write(`${JSON.stringify(answer)}\n`);
    await waitFor(() => portal.queued > before, "the portal to take the answer");
  };
  portal.stop = () => child.kill();
  return portal;
}

/**
 * The app started by WebKitWebDriver with the automation switch. The app is
 * single-instance, so a launch while an earlier one still holds its name
 * would only hand that one its arguments: this waits for the name first.
 */
export async function startApp(desktop = null, { automation = true, sessionTimeoutMs = 60_000 } = {}) {
  const own = desktop === null;
  desktop ??= await startDesktop();
  await waitFor(() => !nameOwned(desktop.env, APP_ID), "an earlier app to leave the bus", 30_000);
  const port = await freePort();
  const driverProcess = spawn("WebKitWebDriver", [`--port=${port}`], {
    env: desktop.env,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let log = "";
  driverProcess.stdout.on("data", (chunk) => (log += chunk));
  driverProcess.stderr.on("data", (chunk) => (log += chunk));
  const driver = new WebDriver(`http://127.0.0.1:${port}`);
  for (let attempt = 0; ; attempt += 1) {
    try {
      await driver.request("GET", "/status");
      break;
    } catch (error) {
      if (attempt > 100) throw error;
      await delay(100);
    }
  }
  const args = automation ? ["--automation"] : [];
  try {
    await driver.start({ "webkitgtk:browserOptions": { binary: EXECUTABLE, args } }, sessionTimeoutMs);
  } catch (error) {
    driverProcess.kill();
    // A program the driver started but never reached must not hold the
    // app's name for the next launch on this desktop.
    const stray = appProcess(desktop.env);
    if (stray !== null) await endProcess(stray, "an app the driver never reached", 0);
    if (own) desktop.stop();
    throw error;
  }
  await driver.setTimeouts({ script: 15_000 });
  const pid = appProcess(desktop.env);
  return {
    driver,
    desktop,
    pid,
    log: () => log,
    async screenshotOnFailure(name) {
      try {
        mkdirSync(ARTIFACTS, { recursive: true });
        writeFileSync(join(ARTIFACTS, `${name.replace(/[^a-z0-9]+/gi, "-")}.png`), await driver.screenshot());
      } catch {
        // a failed screenshot must not hide the failure itself
      }
    },
    /**
     * Ends the session and waits until the app's process has ended, so that
     * the next launch on this desktop starts a new app. The driver ends the
     * browser it started some time after the session's end; a driver killed
     * before that would leave the app running with the app's name.
     */
    async stop() {
      await driver.stop();
      if (pid !== null) await endProcess(pid, "the app after its session ended");
      driverProcess.kill();
      if (own) desktop.stop();
    },
  };
}

// The development build talks to the local platform on this port.
export const PLATFORM_PORT = 47821;
export const PLATFORM = `http://127.0.0.1:${PLATFORM_PORT}`;

/**
 * The local platform on its fixed port, on a fresh data file; `stepMs` paces
 * the scripted agent (40 ms by default). `kill` ends it at once, as a crash
 * would, and `restart` starts it again on the same data file.
 */
export async function startPlatform({ stepMs } = {}) {
  const data = mkdtempSync(join(tmpdir(), "lumaro-platform-"));
  let child = await launchPlatform(join(data, "platform.sqlite"), stepMs);
  return {
    /** The platform's SQLite data file. */
    file: join(data, "platform.sqlite"),
    kill() {
      child.kill("SIGKILL");
    },
    async restart() {
      if (child.exitCode === null && child.signalCode === null) await new Promise((done) => child.once("exit", done));
      child = await launchPlatform(join(data, "platform.sqlite"), stepMs);
    },
    stop() {
      child.kill();
      rmSync(data, { recursive: true, force: true });
    },
  };
}

/** The local platform's process on a port and data file, with its test faults on. */
export function spawnPlatform(port, file, options = []) {
  return spawn(
    process.execPath,
    ["--import", "tsx", "src/main.ts", "--port", String(port), "--data", file, "--test-faults", ...options],
    { cwd: join(ROOT, "devplatform"), stdio: "ignore" },
  );
}

async function launchPlatform(file, stepMs) {
  // The development build knows one platform address: on a machine shared
  // with other test runs, wait for that port rather than talk to another
  // run's platform.
  await waitFor(() => portFree(PLATFORM_PORT), `port ${PLATFORM_PORT} to be free`, 180_000);
  const child = spawnPlatform(PLATFORM_PORT, file, stepMs === undefined ? [] : ["--step-ms", String(stepMs)]);
  for (let attempt = 0; ; attempt += 1) {
    try {
      await fetch(`${PLATFORM}/v1/client/configuration`);
      break;
    } catch (error) {
      if (attempt > 100) throw error;
      await delay(100);
    }
  }
  if (child.exitCode !== null) throw new Error(`another process took port ${PLATFORM_PORT} first`);
  return child;
}

/**
 * A second launch with a URL, as the desktop starts the scheme's handler: it
 * forwards the URL to the running app and ends. Its exit code and errors.
 */
export async function openWithApp(env, url) {
  const child = spawn(EXECUTABLE, [url], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  const code = await new Promise((done) => child.once("exit", done));
  return { code, stderr };
}

/** Calls a method of the running app over the session bus, as the desktop does. */
export function gdbus(env, ...args) {
  return busCall(env, APP_ID, ...args);
}

/**
 * Calls a method of a name on the desktop's session bus (by gdbus's full
 * path: a test may leave the desktop's PATH without it); its errors are in
 * the exception, not on the test's output.
 */
function busCall(env, destination, path, ...args) {
  return execFileSync("/usr/bin/gdbus", ["call", "--session", "--dest", destination, "--object-path", path, ...args], {
    env,
    encoding: "utf8",
    stdio: ["ignore", "pipe", "pipe"],
  });
}

/** Chooses an item of the application's menu ("settings", "search", "about", …). */
export function activateMenu(env, item) {
  gdbus(env, "/app/lumaro/desktop", "--method", "org.gtk.Actions.Activate", `menu-${item}`, "[]", "{}");
}

export async function waitFor(read, what, timeoutMs = 15_000) {
  const deadline = Date.now() + timeoutMs;
  let last;
  while (Date.now() < deadline) {
    last = await read();
    if (last) return last;
    await delay(100);
  }
  throw new Error(`timed out waiting for ${what} (last: ${JSON.stringify(last)})`);
}

// The cookie banner's refusal, pressed once it shows.
const DECLINE_COOKIES = `
const button = [...document.querySelectorAll("button")].find((each) => each.textContent.trim() === "Reject all");
if (!button) return false;
button.click();
return true;
`;

/**
 * Declines the cookie banner a new device shows after sign-in, so that it
 * covers no screen a test looks at; tests of the banner itself skip this.
 */
export async function declineCookies(driver) {
  await waitFor(() => driver.execute(DECLINE_COOKIES), "the cookie banner", 20_000);
  await waitFor(async () => !(await driver.execute(DECLINE_COOKIES)), "the cookie banner to close");
}
