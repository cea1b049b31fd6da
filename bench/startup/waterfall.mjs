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
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, existsSync, statSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { extname, join, resolve } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

const ROOT = resolve(import.meta.dirname, "../..");
const WEB_UI = join(ROOT, "frontend/application");
const CONFIGURATION = JSON.parse(
  readFileSync(join(ROOT, "shell/config/client-configuration.development.json"), "utf8"),
);
const quietMs = Number(process.argv[process.argv.indexOf("--quiet-ms") + 1]) || 2000;

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function until(check, what, timeoutMs = 30_000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const value = await check().catch(() => null);
    if (value) return value;
    await sleep(100);
  }
  throw new Error(`${what} did not happen`);
}

/** The local platform on a fresh data file, with a user whose agent runs. */
async function startPlatform(folder) {
  const port = await freePort();
  const child = spawn(
    process.execPath,
    [
      "--import",
      "tsx",
      "src/main.ts",
      "--port",
      String(port),
      "--data",
      join(folder, "platform.sqlite"),
      "--test-faults",
    ],
    { cwd: join(ROOT, "devplatform"), stdio: "ignore" },
  );
  const url = `http://127.0.0.1:${port}`;
  await until(async () => (await fetch(`${url}/v1/client/configuration`)).ok, "the local platform's start");
  return { url, stop: () => child.kill() };
}

async function post(url, body, headers = {}) {
  const response = await fetch(url, {
    method: "POST",
    headers: { "content-type": "application/json", ...headers },
    body: JSON.stringify(body),
  });
  if (!response.ok) throw new Error(`${url} answered ${response.status}`);
  return response.json();
}

/** A session of a new user with a running agent, through the desktop sign-in as a browser approves it. */
async function signedInSession(platform) {
  const email = `waterfall-${randomBytes(4).toString("hex")}@lumaro.test`;
  await post(`${platform}/__dev/agents`, { email });
  const verifier = randomBytes(32).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  const created = await post(`${platform}/v1/client/auth/requests`, {
    challenge,
    state: randomBytes(32).toString("base64url"),
  });
  await fetch(`${platform}/desktop/sign-in`, {
    method: "POST",
    redirect: "manual",
    headers: { "content-type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams({ request: created.request_id, decision: "approve", email }),
  });
  const exchange = await post(`${platform}/v1/client/auth/requests/${created.request_id}/exchange`, { verifier });
  const session = await post(
    `${platform}/auth/v1/verify`,
    { type: "email", token_hash: exchange.token_hash },
    { apikey: CONFIGURATION.supabasePublishableKey },
  );
  session.expires_at ??= Math.floor(Date.now() / 1000) + session.expires_in;
  return session;
}

const TYPES = {
  ".js": "text/javascript",
  ".css": "text/css",
  ".html": "text/html",
  ".json": "application/json",
  ".svg": "image/svg+xml",
  ".woff2": "font/woff2",
};

/** The built UI, with index.html loading the shell's stand-in (which holds the session) before the application. */
async function serveWebUI(standIn) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, "http://x").pathname;
    if (path === "/native-stand-in.js") {
      response.writeHead(200, { "content-type": "text/javascript" }).end(standIn);
      return;
    }
    const file = join(WEB_UI, path);
    if (path !== "/" && existsSync(file) && statSync(file).isFile()) {
      response
        .writeHead(200, { "content-type": TYPES[extname(file)] ?? "application/octet-stream" })
        .end(readFileSync(file));
      return;
    }
    const html = readFileSync(join(WEB_UI, "index.html"), "utf8");
    const at = html.indexOf('<script type="module"');
    response
      .writeHead(200, { "content-type": "text/html" })
      .end(`${html.slice(0, at)}<script src="/native-stand-in.js"></script>${html.slice(at)}`);
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return { url: `http://127.0.0.1:${server.address().port}/`, stop: () => server.close() };
}

function standInScript(platform, session) {
  const configuration = { ...CONFIGURATION, platformUrl: platform, supabaseUrl: platform };
  return readFileSync(join(import.meta.dirname, "native-stand-in.js"), "utf8")
    .replace("/*CONFIGURATION*/ null", JSON.stringify(configuration))
    .replace("/*SESSION*/ null", JSON.stringify(JSON.stringify(session)));
}

/** A minimal DevTools protocol client over the page's WebSocket. */
function devtools(socket) {
  let next = 0;
  const waiting = new Map();
  const listeners = [];
  socket.addEventListener("message", ({ data }) => {
    const message = JSON.parse(data);
    if (message.id !== undefined) waiting.get(message.id)?.(message);
    else for (const listener of listeners) listener(message);
  });
  return {
    send: (method, params = {}) =>
      new Promise((done, failed) => {
        const id = ++next;
        waiting.set(id, (message) => (message.error ? failed(new Error(message.error.message)) : done(message.result)));
        socket.send(JSON.stringify({ id, method, params }));
      }),
    on: (listener) => listeners.push(listener),
  };
}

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
    const port = await until(async () => readFileSync(active, "utf8").split("\n")[0], "Chromium's DevTools port");
    const pages = await until(async () => {
      const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      return list.filter((target) => target.type === "page").length > 0 && list;
    }, "Chromium's page");
    const socket = new WebSocket(pages.find((target) => target.type === "page").webSocketDebuggerUrl);
    await new Promise((done) => socket.addEventListener("open", done, { once: true }));
    const cdp = devtools(socket);
    const requests = new Map();
    let last = Date.now();
    let navigationStart = null;
    cdp.on(({ method, params }) => {
      if (method === "Network.requestWillBeSent") {
        if (params.type === "Document" && navigationStart === null) navigationStart = params.timestamp;
        requests.set(params.requestId, {
          url: params.request.url,
          method: params.request.method,
          type: params.type,
          start: params.timestamp,
        });
        last = Date.now();
      } else if (method === "Network.loadingFinished" || method === "Network.loadingFailed") {
        const entry = requests.get(params.requestId);
        if (entry)
          Object.assign(entry, {
            end: params.timestamp,
            bytes: params.encodedDataLength ?? 0,
            failed: method === "Network.loadingFailed",
          });
        last = Date.now();
      }
    });
    // When each stage of the start first shows: the gates, the workspace's frame, the screen, the composer.
    await cdp.send("Page.enable");
    await cdp.send("Page.addScriptToEvaluateOnNewDocument", { source: STAGE_PROBE });
    await cdp.send("Network.enable");
    await cdp.send("Performance.enable");
    await cdp.send("Page.navigate", { url });
    await until(async () => Date.now() - last >= quietMs, "a quiet network", 60_000);
    await cdp.send("HeapProfiler.collectGarbage");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const { result } = await cdp.send("Runtime.evaluate", {
      expression:
        "document.querySelector('[data-platform-state]')?.dataset.platformState + ' / ' + document.querySelectorAll('*').length + ' elements'",
    });
    const stages = await cdp.send("Runtime.evaluate", { expression: "JSON.stringify(window.__stages)" });
    socket.close();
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
const platform = await startPlatform(folder);
try {
  const session = await signedInSession(platform.url);
  const web = await serveWebUI(standInScript(platform.url, session));
  try {
    print(await record(web.url, folder), platform.url);
  } finally {
    web.stop();
  }
} finally {
  platform.stop();
  rmSync(folder, { recursive: true, force: true });
}
