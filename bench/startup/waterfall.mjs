// The signed-in start's requests in the order they are made: every script,
// style sheet and platform request the built web UI makes until the network
// has been quiet for a while, with when each started and ended, relative to
// the page's navigation, and the page's JS heap at the end. Load on the
// machine stretches the times, but not the order, the number of steps one
// waits for before the next starts, or the bytes.
//
// Headless Chromium shows the built UI (frontend/application) with the
// benchmark's stand-in for the shell, signed in as a fresh user whose agent
// runs, against a local platform of its own on a free port; nothing here
// needs the display or the end-to-end lock.
//
//   node bench/startup/waterfall.mjs [--quiet-ms 2000]
import { spawn } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { devtools, serveSignedInUI, signedInSession, startPlatform, waitFor } from "../lib/signed-in-web-ui.mjs";

const quietMs = Number(process.argv[process.argv.indexOf("--quiet-ms") + 1]) || 2000;

async function record(url, folder) {
  const chromium = spawn(
    "chromium",
    [
      "--headless=new",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-web-security",
      "--remote-debugging-port=0",
      `--user-data-dir=${join(folder, "profile")}`,
      "--window-size=1040,760",
      "--no-first-run",
      "about:blank",
    ],
    { stdio: "ignore" },
  );
  try {
    const active = join(folder, "profile", "DevToolsActivePort");
    const port = await waitFor(
      async () => (existsSync(active) ? readFileSync(active, "utf8").split("\n")[0] : null),
      "Chromium's DevTools port",
      30_000,
    );
    const cdp = await devtools(port);
    const requests = new Map();
    let last = Date.now();
    let navigationStart = null;
    cdp.on("Network.requestWillBeSent", (params) => {
      if (params.type === "Document" && navigationStart === null) navigationStart = params.timestamp;
      requests.set(params.requestId, {
        url: params.request.url,
        method: params.request.method,
        type: params.type,
        start: params.timestamp,
      });
      last = Date.now();
    });
    const finished = (failed) => (params) => {
      const entry = requests.get(params.requestId);
      if (entry) Object.assign(entry, { end: params.timestamp, bytes: params.encodedDataLength ?? 0, failed });
      last = Date.now();
    };
    cdp.on("Network.loadingFinished", finished(false));
    cdp.on("Network.loadingFailed", finished(true));
    // When each stage of the start first shows: the gates, the workspace's frame, the screen, the composer.
    await cdp.send("Page.enable");
    await cdp.send("Page.addScriptToEvaluateOnNewDocument", { source: STAGE_PROBE });
    await cdp.send("Network.enable");
    await cdp.send("Performance.enable");
    await cdp.send("Page.navigate", { url });
    await waitFor(async () => Date.now() - last >= quietMs, "a quiet network", 60_000);
    await cdp.send("HeapProfiler.collectGarbage");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const { result } = await cdp.send("Runtime.evaluate", {
      expression:
        "document.querySelector('[data-platform-state]')?.dataset.platformState + ' / ' + document.querySelectorAll('*').length + ' elements'",
    });
    const stages = await cdp.send("Runtime.evaluate", { expression: "JSON.stringify(window.__stages)" });
    cdp.close();
    const shown = JSON.parse(stages.result.value ?? "[]").map(([what, at]) => ({ stage: what, at }));
    return { requests: [...requests.values()], navigationStart, metrics, state: result.value, shown };
  } finally {
    chromium.kill();
  }
}

const STAGE_PROBE = `(() => {
  const stages = (window.__stages = []);
  const seen = new Set();
  const look = () => {
    for (const element of document.querySelectorAll("[data-testid], [data-screen]")) {
      const what = element.dataset.screen ? "screen " + element.dataset.screen : element.dataset.testid;
      if (!seen.has(what)) {
        seen.add(what);
        stages.push([what, performance.now()]);
      }
    }
  };
  new MutationObserver(look).observe(document, { subtree: true, childList: true, attributes: true });
})();`;

function print({ requests, navigationStart, metrics, state, shown }, platform) {
  const ms = (seconds) => ((seconds - navigationStart) * 1000).toFixed(0).padStart(6);
  console.log("  start     end      bytes  kind        what");
  let scripts = 0;
  let scriptBytes = 0;
  let platformCalls = 0;
  const rows = [
    ...requests.map((entry) => ({ ...entry, at: (entry.start - navigationStart) * 1000 })),
    ...shown.map((entry) => ({ ...entry, shown: true })),
  ];
  for (const entry of rows.sort((a, b) => a.at - b.at)) {
    if (entry.shown) {
      console.log(`${entry.at.toFixed(0).padStart(6)}  shows ${entry.stage}`);
      continue;
    }
    const where = entry.url.startsWith(platform) ? entry.url.slice(platform.length) : new URL(entry.url).pathname;
    if (entry.url.startsWith(platform)) platformCalls += 1;
    else if (entry.type === "Script") {
      scripts += 1;
      scriptBytes += entry.bytes ?? 0;
    }
    const end = entry.end === undefined ? "   ...   " : ms(entry.end);
    console.log(
      `${ms(entry.start)}  ${end}  ${String(entry.bytes ?? "").padStart(8)}  ${entry.type.padEnd(10)}  ${entry.method} ${where}${entry.failed ? " (failed)" : ""}`,
    );
  }
  const metric = (name) => metrics.find((m) => m.name === name)?.value ?? 0;
  console.log(
    `\n${scripts} scripts, ${(scriptBytes / 1024).toFixed(1)} KiB as served; ${platformCalls} platform requests`,
  );
  console.log(
    `JS heap after a collection: ${(metric("JSHeapUsedSize") / 1048576).toFixed(1)} MiB used of ${(metric("JSHeapTotalSize") / 1048576).toFixed(1)} MiB; ${metric("Nodes")} DOM nodes; platform state: ${state}`,
  );
}

const folder = mkdtempSync(join(tmpdir(), "lumaro-waterfall-"));
const platform = await startPlatform();
try {
  const session = await signedInSession(platform.url, "waterfall");
  const web = await serveSignedInUI(platform.url, session);
  try {
    print(await record(web.url, folder), platform.url);
  } finally {
    web.stop();
  }
} finally {
  platform.stop();
  rmSync(folder, { recursive: true, force: true });
}
