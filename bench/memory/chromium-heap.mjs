// What the page's script heap keeps over the memory benchmark's cycles, seen
// in Chromium, whose DevTools protocol can force a collection and take heap
// snapshots (the app's engine offers neither to a benchmark). The built web UI
// runs signed in with the start-up benchmark's stand-in for the shell, against
// a local platform of its own on another port; it cycles the side panel or a
// file, then compares two snapshots by constructor. Figures only.
//
//   node bench/memory/chromium-heap.mjs [--only panel|file] [--cycles N] [--trace TYPE:NAME,...]
import { spawn } from "node:child_process";
import { once } from "node:events";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { parseArgs } from "node:util";
import { waitFor } from "../../shell/tests/e2e/harness.mjs";
import { COMPOSER_FIELD, SEND_MESSAGE } from "../../shell/tests/e2e/conversation-page.mjs";
import { compareSnapshots, retainerPaths } from "./heap-snapshot.mjs";

const ROOT = new URL("../..", import.meta.url).pathname;
const { values: options } = parseArgs({
  options: {
    cycles: { type: "string", default: "30" },
    only: { type: "string", default: "panel" },
    port: { type: "string", default: "47931" },
    trace: { type: "string" },
  },
});
if (!["panel", "file"].includes(options.only)) {
  console.error("--only takes panel or file");
  process.exit(2);
}
const PORT = Number(options.port);
const PLATFORM = `http://127.0.0.1:${PORT}`;
const work = mkdtempSync(join(tmpdir(), "lumaro-chromium-heap-"));
const children = [];
process.on("exit", () => {
  for (const child of children.reverse()) child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true, maxRetries: 10 });
});
process.on("SIGINT", () => process.exit(1));

function start(command, args, extra = {}) {
  const child = spawn(command, args, { stdio: ["ignore", "pipe", "ignore"], ...extra });
  children.push(child);
  return child;
}

function firstLine(child) {
  return new Promise((resolve) => {
    let text = "";
    child.stdout.on("data", (data) => {
      text += data;
      if (text.includes("\n")) resolve(text.slice(0, text.indexOf("\n")).trim());
    });
  });
}

async function post(path, body, { headers = {}, form = false } = {}) {
  const response = await fetch(`${PLATFORM}${path}`, {
    method: "POST",
    headers: { "Content-Type": form ? "application/x-www-form-urlencoded" : "application/json", ...headers },
    body: form ? new URLSearchParams(body).toString() : JSON.stringify(body),
    redirect: "manual",
  });
  const text = await response.text();
  if (response.status >= 400) throw new Error(`${path} answered ${response.status}`);
  return text ? JSON.parse(text.startsWith("{") ? text : "null") : null;
}

/** A user with a running agent, signed in through the desktop sign-in, as the start-up benchmark's Chromium is. */
async function signedInSession(publishableKey) {
  const email = `heap-${Date.now()}@lumaro.test`;
  await post("/__dev/agents", { email });
  const verifier = randomBytes(32).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  const request = await post("/v1/client/auth/requests", { challenge, state: randomBytes(32).toString("base64url") });
  await post("/desktop/sign-in", { request: request.request_id, decision: "approve", email }, { form: true });
  const { token_hash } = await post(`/v1/client/auth/requests/${request.request_id}/exchange`, { verifier });
  const session = await post("/auth/v1/verify", { type: "email", token_hash }, { headers: { apikey: publishableKey } });
  session.expires_at ??= Math.floor(Date.now() / 1000) + Number(session.expires_in);
  return session;
}

/** A DevTools protocol client of one page. */
async function devtools(port, urlPart) {
  const target = await waitFor(async () => {
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json`)).json();
      return targets.find((each) => each.type === "page" && each.url.includes(urlPart));
    } catch {
      return undefined;
    }
  }, "Chromium's page");
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((resolve) => socket.addEventListener("open", resolve, { once: true }));
  let nextId = 1;
  const waiting = new Map();
  const listeners = new Map();
  socket.addEventListener("message", ({ data }) => {
    const message = JSON.parse(data);
    if (message.id !== undefined) {
      const { resolve, reject } = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.error) reject(new Error(message.error.message));
      else resolve(message.result);
    } else listeners.get(message.method)?.(message.params);
  });
  const send = (method, params = {}) =>
    new Promise((resolve, reject) => {
      const id = nextId++;
      waiting.set(id, { resolve, reject });
      socket.send(JSON.stringify({ id, method, params }));
    });
  return {
    send,
    on: (method, listener) => listeners.set(method, listener),
    /** Runs a function body in the page (as WebDriver's execute does) and returns its value. */
    async execute(body, ...args) {
      const expression = `(function () { ${body} }).apply(null, ${JSON.stringify(args)})`;
      const result = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
      if (result.exceptionDetails) throw new Error(result.exceptionDetails.text);
      return result.result.value;
    },
  };
}

const configuration = readFileSync(join(ROOT, "shell/config/client-configuration.development.json"), "utf8")
  .replaceAll("127.0.0.1:47821", `127.0.0.1:${PORT}`)
  .trim();
start(
  join(ROOT, "tools/node/node_modules/.bin/node"),
  ["--import", "tsx", "src/main.ts", "--port", String(PORT), "--data", join(work, "platform.sqlite"), "--test-faults"],
  { cwd: join(ROOT, "devplatform") },
);
await waitFor(
  () =>
    fetch(`${PLATFORM}/v1/client/configuration`).then(
      (response) => response.ok,
      () => false,
    ),
  "the local platform",
  30_000,
);
const session = await signedInSession(JSON.parse(configuration).supabasePublishableKey);
const standIn = join(work, "stand-in.js"); // holds the session; the server reads and deletes it
writeFileSync(
  standIn,
  readFileSync(join(ROOT, "bench/startup/native-stand-in.js"), "utf8")
    .replace("/*CONFIGURATION*/ null", configuration)
    .replace("/*SESSION*/ null", JSON.stringify(JSON.stringify(session))),
  { mode: 0o600 },
);
const webPort = await firstLine(start("python3", [join(ROOT, "bench/startup/run"), "--serve", standIn]));
const display = `:${200 + (PORT % 50)}`;
start("Xvfb", [display, "-screen", "0", "1280x900x24", "-nolisten", "tcp"]);
await delay(500);
start(
  "chromium",
  [
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--password-store=basic",
    "--disable-web-security", // the shell's platform requests are not subject to CORS
    `--user-data-dir=${join(work, "profile")}`,
    `--remote-debugging-port=${PORT + 1}`,
    "--window-size=1040,760",
    `--app=http://127.0.0.1:${webPort}/?signed-in`,
  ],
  { env: { ...process.env, DISPLAY: display } },
);
const page = await devtools(PORT + 1, "signed-in");
const shows = (css) => page.execute("return document.querySelector(arguments[0]) !== null", css);
const NAVIGATE = "window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: arguments[0] }))";

await waitFor(() => shows("[data-testid=workspace]"), "the workspace", 60_000);
await waitFor(
  () =>
    page.execute(`const button = [...document.querySelectorAll("button")].find((each) => each.textContent.trim() === "Reject all");
      button?.click(); return !!button;`),
  "the cookie banner",
  20_000,
);
if (options.only === "file") {
  await waitFor(() => page.execute(SEND_MESSAGE, COMPOSER_FIELD, "Write a file"), "the composer");
  await page.execute(NAVIGATE, "/library");
  await waitFor(() => shows("[data-testid=library-file]"), "the agent's file in the Library", 60_000);
} else await page.execute(NAVIGATE, "/library");

// The same cycles as memory.mjs.
const CYCLE = {
  async panel() {
    await page.execute(NAVIGATE, "/library?panel=activity");
    await waitFor(() => shows("[data-testid=side-panel] [data-testid=activity-panel]"), "the activity panel");
    await page.execute(NAVIGATE, "/library");
    await waitFor(async () => !(await shows("[data-testid=side-panel]")), "the side panel to close");
  },
  async file() {
    await waitFor(
      () =>
        page.execute(
          "const open = document.querySelector('[data-testid=library-file] button'); open?.click(); return !!open;",
        ),
      "a file in the Library",
    );
    await waitFor(() => shows("[data-testid=side-panel] [data-testid=document-viewer]"), "the file in the side panel");
    await page.execute("document.querySelector('[data-testid=side-panel] > div:first-child > button')?.click()");
    await waitFor(async () => !(await shows("[data-testid=side-panel]")), "the side panel to close");
  },
}[options.only];

/** The heap after two forced collections, with the page's own counts. */
async function reading() {
  await page.send("HeapProfiler.collectGarbage");
  await page.send("HeapProfiler.collectGarbage");
  const heap = await page.send("Runtime.getHeapUsage");
  const dom = await page.send("Memory.getDOMCounters");
  const counts = await page.execute(
    "return { elements: document.getElementsByTagName('*').length, history: history.length }",
  );
  return { heapMiB: (heap.usedSize / 1048576).toFixed(2), ...dom, ...counts };
}

async function snapshot() {
  const chunks = [];
  page.on("HeapProfiler.addHeapSnapshotChunk", ({ chunk }) => chunks.push(chunk));
  await page.send("HeapProfiler.takeHeapSnapshot", { reportProgress: false });
  return JSON.parse(chunks.join(""));
}

await page.send("HeapProfiler.enable");
await CYCLE();
const before = { reading: await reading(), snapshot: await snapshot() };
for (let count = 1; count <= Number(options.cycles); count += 1) await CYCLE();
const after = { reading: await reading(), snapshot: await snapshot() };
console.log(`${options.cycles} cycles of the ${options.only === "file" ? "file" : "side panel"} in Chromium`);
console.log(`after the first cycle  ${JSON.stringify(before.reading)}`);
console.log(`after the last cycle   ${JSON.stringify(after.reading)}`);
console.log(`grown most, by constructor (bytes, count, now):\n${compareSnapshots(before.snapshot, after.snapshot)}`);
for (const wanted of options.trace?.split(",") ?? []) {
  console.log(`new ${wanted}, held by:\n${retainerPaths(before.snapshot, after.snapshot, wanted)}`);
}
// Chromium writes its profile until it has ended.
for (const child of children.reverse()) {
  child.kill("SIGTERM");
  if (child.exitCode === null) await Promise.race([once(child, "exit"), delay(5000)]);
}
children.length = 0;
process.exit(0);
