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
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { parseArgs } from "node:util";
import { devtools, serveSignedInUI, signedInSession, startPlatform, waitFor } from "../lib/signed-in-web-ui.mjs";
import { COMPOSER_FIELD, SEND_MESSAGE } from "../../shell/tests/e2e/conversation-page.mjs";
import { compareSnapshots, retainerPaths } from "./heap-snapshot.mjs";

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

const platform = await startPlatform({ port: PORT });
children.push({ kill: () => platform.stop() });
const web = await serveSignedInUI(platform.url, await signedInSession(platform.url, "heap"));
children.push({ kill: () => web.stop() });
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
    `--app=${web.url}`,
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
