// The memory benchmark: the growth of the app's process tree (PSS) over many
// openings and closings of the side panel and of a tool surface, in the
// signed-in workspace against the local platform. Figures only; nothing is
// asserted.
import { setTimeout as delay } from "node:timers/promises";
import { parseArgs } from "node:util";
import { startApp, startDesktop, startPlatform, waitFor } from "../../shell/tests/e2e/harness.mjs";
import { newcomer, signInWithAgent } from "../../shell/tests/e2e/sign-in.mjs";
import { CALL } from "../../shell/tests/e2e/bridge-call.mjs";
import { pssMiB } from "../lib/process-memory.mjs";

const { values: options } = parseArgs({
  options: {
    cycles: { type: "string", default: "100" },
    idle: { type: "string", default: "5" },
  },
});
const CYCLES = Number(options.cycles);
const IDLE_MS = Number(options.idle) * 1000;

const NAVIGATE = "window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: arguments[0] }))";
const PANEL_SHOWN = "return document.querySelector('[data-testid=side-panel] [data-testid=activity-panel]') !== null";
const PANEL_GONE = "return document.querySelector('[data-testid=side-panel]') === null";
// A tool of the size a small app has: some markup, a style sheet and a script.
const TOOL = `<!doctype html><style>body{font:14px sans-serif}li{padding:4px}</style>
<ul>${Array.from({ length: 200 }, (_, i) => `<li>Row ${i}</li>`).join("")}</ul>
<script>document.querySelectorAll("li").forEach((li, i) => li.addEventListener("click", () => li.textContent = i));</script>`;

async function openAndCloseSidePanel(driver) {
  await driver.execute(NAVIGATE, "/home?panel=activity");
  await waitFor(() => driver.execute(PANEL_SHOWN), "the activity panel");
  await driver.execute(NAVIGATE, "/home");
  await waitFor(() => driver.execute(PANEL_GONE), "the side panel to close");
}

async function mountAndUnmountTool(driver) {
  const call = (command, args) => driver.executeAsync(CALL, command, args);
  const mounted = await call("mount_interactive_tool", {
    document: TOOL,
    bounds: { x: 300, y: 120, width: 400, height: 300 },
    channel: null,
  });
  if (!mounted.ok) throw new Error(`the tool surface did not mount: ${mounted.error}`);
  const unmounted = await call("unmount_interactive_tool", { id: mounted.value });
  if (!unmounted.ok) throw new Error(`the tool surface did not unmount: ${unmounted.error}`);
}

/** The tree's PSS once the app has been left alone for the idle time. */
async function settledPss(pid) {
  await delay(IDLE_MS);
  return pssMiB(pid);
}

const platform = await startPlatform();
const desktop = await startDesktop({ keyring: true });
let app;
try {
  app = await startApp(desktop);
  const { driver } = app;
  await signInWithAgent(desktop, driver, newcomer("memory"));
  // One cycle first, so that the code and caches every cycle uses are loaded before the baseline.
  await openAndCloseSidePanel(driver);
  await mountAndUnmountTool(driver);
  const before = await settledPss(app.pid);
  const started = Date.now();
  for (let cycle = 1; cycle <= CYCLES; cycle += 1) {
    await openAndCloseSidePanel(driver);
    await mountAndUnmountTool(driver);
    if (cycle % 25 === 0) console.error(`${cycle} cycles, ${pssMiB(app.pid).toFixed(1)} MiB`);
  }
  const seconds = (Date.now() - started) / 1000;
  const after = await settledPss(app.pid);
  const growth = after - before;
  console.log(`${CYCLES} cycles of the side panel (activity) and a tool surface, in ${seconds.toFixed(0)} s`);
  console.log(`tree PSS ${options.idle} s after the first cycle   ${before.toFixed(1)} MiB`);
  console.log(`tree PSS ${options.idle} s after the last cycle    ${after.toFixed(1)} MiB`);
  console.log(
    `growth                                ${growth.toFixed(1)} MiB (${((growth / before) * 100).toFixed(1)} %)`,
  );
} finally {
  await app?.stop();
  desktop.stop();
  platform.stop();
}
