// The memory benchmark: the growth of the app's process tree (PSS) over many
// openings and closings of the side panel, a tool surface and a file in the
// side panel, in the signed-in workspace against the local platform. Figures
// only; nothing is asserted.
import { setTimeout as delay } from "node:timers/promises";
import { parseArgs } from "node:util";
import { startApp, startDesktop, startPlatform, waitFor } from "../../shell/tests/e2e/harness.mjs";
import { newcomer, signInWithAgent } from "../../shell/tests/e2e/sign-in.mjs";
import { CALL } from "../../shell/tests/e2e/bridge-call.mjs";
import { COMPOSER_FIELD, SEND_MESSAGE } from "../../shell/tests/e2e/conversation-page.mjs";
import { applyEnvSettings, parseEnvSettings } from "../lib/env-settings.mjs";
import { breakdownTable, mappingGrowthTable, pssByMapping, pssByProcess } from "../lib/process-memory.mjs";

const KINDS = ["panel", "tool", "file"];
const { values: options } = parseArgs({
  options: {
    cycles: { type: "string", default: "100" },
    idle: { type: "string", default: "5" },
    only: { type: "string" },
    env: { type: "string", multiple: true, default: [] },
    mappings: { type: "boolean", default: false },
  },
});
if (options.only !== undefined && !KINDS.includes(options.only)) {
  console.error(`--only takes one of ${KINDS.join(", ")}`);
  process.exit(2);
}
const ENV_SETTINGS = parseEnvSettings(options.env);
const CYCLES = Number(options.cycles);
const IDLE_MS = Number(options.idle) * 1000;
const KINDS_RUN = options.only === undefined ? KINDS : [options.only];

// Every cycle runs on the Library, where the file it opens is listed.
const BASE = "/library";
const NAVIGATE = "window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: arguments[0] }))";
const PANEL_SHOWN = "return document.querySelector('[data-testid=side-panel] [data-testid=activity-panel]') !== null";
const PANEL_GONE = "return document.querySelector('[data-testid=side-panel]') === null";
const OPEN_FILE =
  "const open = document.querySelector('[data-testid=library-file] button'); open?.click(); return !!open;";
const FILE_SHOWN =
  "return document.querySelector('[data-testid=side-panel] [data-testid=document-panel] [data-testid=document-viewer]') !== null";
// The panel's close button, the first thing in it.
const CLOSE_PANEL = "document.querySelector('[data-testid=side-panel] > div:first-child > button')?.click()";
// A tool of the size a small app has: some markup, a style sheet and a script.
const TOOL = `<!doctype html><style>body{font:14px sans-serif}li{padding:4px}</style>
<ul>${Array.from({ length: 200 }, (_, i) => `<li>Row ${i}</li>`).join("")}</ul>
<script>document.querySelectorAll("li").forEach((li, i) => li.addEventListener("click", () => li.textContent = i));</script>`;

async function openAndCloseSidePanel(driver) {
  await driver.execute(NAVIGATE, `${BASE}?panel=activity`);
  await waitFor(() => driver.execute(PANEL_SHOWN), "the activity panel");
  await driver.execute(NAVIGATE, BASE);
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

async function openAndCloseFile(driver) {
  await waitFor(() => driver.execute(OPEN_FILE), "a file in the Library");
  await waitFor(() => driver.execute(FILE_SHOWN), "the file in the side panel");
  await driver.execute(CLOSE_PANEL);
  await waitFor(() => driver.execute(PANEL_GONE), "the side panel to close");
}

const CYCLE = { panel: openAndCloseSidePanel, tool: mountAndUnmountTool, file: openAndCloseFile };
const DESCRIPTION = { panel: "the side panel (activity)", tool: "a tool surface", file: "a file in the side panel" };

/** The scripted agent writes a file (notes.md) when asked for one; the Library then lists it. */
async function writeAFile(driver) {
  await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, "Write a file"), "the composer");
  await driver.execute(NAVIGATE, BASE);
  await waitFor(
    () => driver.execute("return document.querySelector('[data-testid=library-file]') !== null"),
    "the agent's file in the Library",
    60_000,
  );
}

async function cycle(driver) {
  for (const kind of KINDS_RUN) await CYCLE[kind](driver);
}

const sum = (tree) => tree.reduce((total, each) => total + each.mib, 0);

/** The tree's PSS, process by process, once the app has been left alone for the idle time. */
async function settledTree(pid) {
  await delay(IDLE_MS);
  return pssByProcess(pid);
}

const platform = await startPlatform();
const desktop = await startDesktop({ keyring: true });
// Settings for the app and its engine processes, such as the script engine's JSC_* options.
applyEnvSettings(desktop, ENV_SETTINGS);
let app;
try {
  app = await startApp(desktop);
  const { driver } = app;
  await signInWithAgent(desktop, driver, newcomer("memory"));
  if (KINDS_RUN.includes("file")) await writeAFile(driver);
  else await driver.execute(NAVIGATE, BASE);
  // One cycle first, so that the code and caches every cycle uses are loaded before the baseline.
  await cycle(driver);
  const before = await settledTree(app.pid);
  const mappingsBefore = options.mappings ? pssByMapping(app.pid) : null;
  const started = Date.now();
  for (let count = 1; count <= CYCLES; count += 1) {
    await cycle(driver);
    if (count % 25 === 0) console.error(`${count} cycles, ${sum(pssByProcess(app.pid)).toFixed(1)} MiB`);
  }
  const seconds = (Date.now() - started) / 1000;
  const after = await settledTree(app.pid);
  const mappingsAfter = options.mappings ? pssByMapping(app.pid) : null;
  const growth = sum(after) - sum(before);
  const what = KINDS_RUN.map((kind) => DESCRIPTION[kind]).join(", ");
  console.log(`${CYCLES} cycles of ${what}, in ${seconds.toFixed(0)} s`);
  console.log(`tree PSS ${options.idle} s after the first cycle   ${sum(before).toFixed(1)} MiB`);
  console.log(`tree PSS ${options.idle} s after the last cycle    ${sum(after).toFixed(1)} MiB`);
  console.log(
    `growth                                ${growth.toFixed(1)} MiB (${((growth / sum(before)) * 100).toFixed(1)} %)`,
  );
  console.log(`by process, after the first cycle and after the last:\n${breakdownTable(before, after)}`);
  if (options.mappings) console.log(`by mapping, growth:\n${mappingGrowthTable(mappingsBefore, mappingsAfter)}`);
} finally {
  await app?.stop();
  desktop.stop();
  platform.stop();
}
