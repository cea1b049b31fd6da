// Bridge throughput: 100 MiB streamed from a loopback server into the page
// through "platform_request", next to the same bytes fetched by Chromium in a
// page from the same server and by curl to /dev/null; and the round trip of a
// trivial command ("get_platform_config") over 1,000 calls. Figures only;
// nothing is asserted.
import { spawn } from "node:child_process";
import { randomBytes } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { parseArgs } from "node:util";
import { EXECUTABLE, startApp } from "../../shell/tests/e2e/harness.mjs";

const { values: options } = parseArgs({
  options: {
    runs: { type: "string", default: "3" },
    mib: { type: "string", default: "100" },
    calls: { type: "string", default: "1000" },
  },
});
const RUNS = Number(options.runs);
const SIZE = Number(options.mib) * 1024 * 1024;
const CALLS = Number(options.calls);
// The development configuration's platform address: the app only reaches
// addresses under its "/v1/".
const PORT = 47821;
const DATA_PATH = "/v1/bench/data";
const PIECE = 64 * 1024;
const CHROMIUM = process.env.CHROMIUM ?? "chromium";

const pattern = randomBytes(PIECE);

// The page given to Chromium: it fetches the same bytes, reads the stream to
// the end and posts its figures back.
const CHROMIUM_PAGE = `<!doctype html><script>
(async () => {
  const started = performance.now();
  const response = await fetch("${DATA_PATH}", { cache: "no-store" });
  const reader = response.body.getReader();
  let bytes = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    bytes += value.length;
  }
  const ms = performance.now() - started;
  await fetch("/bench/result", { method: "POST", body: JSON.stringify({ bytes, ms }) });
})();
</script>`;

// Streams the bytes through the broker and decodes every chunk into a
// Uint8Array as the page's channel does.
const THROUGH_BRIDGE = `
const [url, done] = arguments;
const channel = 700000000 + Math.floor(Math.random() * 100000000);
const id = 800000000 + Math.floor(Math.random() * 100000000);
let bytes = 0, chunks = 0, status = 0, ended = false, reply = null;
const started = performance.now();
const finish = () => {
  if (!ended || reply === null) return;
  document.removeEventListener("lumaro-ipc-deliver", onDeliver);
  document.removeEventListener("lumaro-ipc-reply", onReply);
  done({ bytes, chunks, status, ms: performance.now() - started, reply });
};
const onDeliver = (event) => {
  for (const delivery of JSON.parse(event.detail)) {
    if (delivery.kind !== "channel" || delivery.id !== channel) continue;
    const message = delivery.message;
    if (message.kind === "headers") status = message.status;
    if (message.kind === "chunk") {
      bytes += Uint8Array.fromBase64(delivery.binary.bytes).length;
      chunks += 1;
    }
    if (message.kind === "end") { ended = true; finish(); }
  }
};
const onReply = (event) => {
  const answer = JSON.parse(event.detail);
  if (answer.id !== id) return;
  reply = answer;
  if (!answer.ok) { ended = true; }
  finish();
};
document.addEventListener("lumaro-ipc-deliver", onDeliver);
document.addEventListener("lumaro-ipc-reply", onReply);
const request = { id: crypto.randomUUID(), url, method: "GET", headers: {} };
document.dispatchEvent(new CustomEvent("lumaro-ipc-call", {
  detail: JSON.stringify({ id, cmd: "platform_request", args: { request, channel: { __channel: channel } } }),
  cancelable: true,
}));
`;

// The full path as the web UI uses it: the page's own nativeFetch (exposed to
// WebDriver sessions only) and a ReadableStream reader reading to the end.
const THROUGH_READER = `
const [url, done] = arguments;
const transport = window.__lumaroAutomation;
if (!transport) return done({ error: "the page exposes no transport to automation" });
(async () => {
  const started = performance.now();
  const response = await transport.nativeFetch(url);
  const reader = response.body.getReader();
  let bytes = 0, chunks = 0;
  for (;;) {
    const { done: end, value } = await reader.read();
    if (end) break;
    bytes += value.length;
    chunks += 1;
  }
  done({ bytes, chunks, status: response.status, ms: performance.now() - started });
})().catch((error) => done({ error: String(error && error.message || error) }));
`;

const ROUND_TRIPS = `
const [count, done] = arguments;
const call = (id) => new Promise((resolve) => {
  const onReply = (event) => {
    const reply = JSON.parse(event.detail);
    if (reply.id !== id) return;
    document.removeEventListener("lumaro-ipc-reply", onReply);
    resolve(reply);
  };
  document.addEventListener("lumaro-ipc-reply", onReply);
  document.dispatchEvent(new CustomEvent("lumaro-ipc-call", {
    detail: JSON.stringify({ id, cmd: "get_platform_config", args: {} }), cancelable: true }));
});
(async () => {
  const times = [];
  for (let i = 0; i < count; i += 1) {
    const started = performance.now();
    const reply = await call(900000000 + i);
    times.push(performance.now() - started);
    if (!reply.ok) return done({ error: reply.error });
  }
  done({ times });
})();
`;

function startServer() {
  let onResult = null;
  const server = createServer(async (request, response) => {
    if (request.url === DATA_PATH) {
      response.writeHead(200, { "content-type": "application/octet-stream", "content-length": SIZE });
      for (let sent = 0; sent < SIZE; sent += PIECE) {
        const piece = sent + PIECE <= SIZE ? pattern : pattern.subarray(0, SIZE - sent);
        if (!response.write(piece)) await new Promise((resume) => response.once("drain", resume));
      }
      response.end();
    } else if (request.url === "/bench/page.html") {
      response.writeHead(200, { "content-type": "text/html" });
      response.end(CHROMIUM_PAGE);
    } else if (request.url === "/bench/result" && request.method === "POST") {
      let body = "";
      request.on("data", (chunk) => (body += chunk));
      request.on("end", () => {
        response.end();
        onResult?.(JSON.parse(body));
      });
    } else {
      response.writeHead(404).end(); // the app's own start-up requests
    }
  });
  return new Promise((ready, fail) => {
    server.once("error", (error) =>
      fail(
        error.code === "EADDRINUSE" ? new Error(`port ${PORT} is taken: stop the development platform first`) : error,
      ),
    );
    server.listen(PORT, "127.0.0.1", () =>
      ready({ server, nextResult: () => new Promise((resolve) => (onResult = resolve)) }),
    );
  });
}

function run(command, args) {
  return new Promise((done, fail) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "inherit"] });
    let out = "";
    child.stdout.on("data", (chunk) => (out += chunk));
    child.once("error", fail);
    child.once("exit", (code) => (code === 0 ? done(out) : fail(new Error(`${command} exited with ${code}`))));
  });
}

async function curlOnce(url) {
  const out = await run("curl", ["-s", "-o", "/dev/null", "-w", "%{size_download} %{time_total}", url]);
  const [bytes, seconds] = out.trim().split(" ").map(Number);
  return { bytes, ms: seconds * 1000 };
}

async function chromiumOnce(server, url) {
  const profile = mkdtempSync(join(tmpdir(), "lumaro-bench-chromium-"));
  const result = server.nextResult();
  const child = spawn(
    CHROMIUM,
    ["--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run", `--user-data-dir=${profile}`, url],
    { stdio: "ignore", detached: true }, // its own process group, so that its helpers go with it
  );
  const exited = new Promise((done) => child.once("exit", done));
  try {
    return await result;
  } finally {
    process.kill(-child.pid, "SIGKILL");
    await exited;
    rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const quantile = (sorted, q) => sorted[Math.min(sorted.length - 1, Math.ceil(q * sorted.length) - 1)];
const mbps = ({ bytes, ms }) => bytes / 1e6 / (ms / 1000);

async function main() {
  const { server, nextResult } = await startServer();
  const url = `http://127.0.0.1:${PORT}${DATA_PATH}`;
  const figures = { bridge: [], reader: [], chromium: [], curl: [], chunks: [] };
  let app = null;
  try {
    for (let i = 0; i < RUNS; i += 1) {
      const c = await curlOnce(url);
      if (c.bytes !== SIZE) throw new Error(`curl received ${c.bytes} bytes`);
      figures.curl.push(mbps(c));
      process.stderr.write(`curl      run ${i + 1}: ${mbps(c).toFixed(1)} MB/s\n`);
    }
    for (let i = 0; i < RUNS; i += 1) {
      const c = await chromiumOnce({ nextResult }, `http://127.0.0.1:${PORT}/bench/page.html`);
      if (c.bytes !== SIZE) throw new Error(`chromium received ${c.bytes} bytes`);
      figures.chromium.push(mbps(c));
      process.stderr.write(`chromium  run ${i + 1}: ${mbps(c).toFixed(1)} MB/s\n`);
    }
    app = await startApp();
    await app.driver.setTimeouts({ script: 600_000 });
    for (let i = 0; i < RUNS; i += 1) {
      const b = await app.driver.executeAsync(THROUGH_BRIDGE, url);
      if (!b.reply.ok || b.bytes !== SIZE) throw new Error(`bridge: ${JSON.stringify(b)}`);
      figures.bridge.push(mbps(b));
      figures.chunks.push(b.chunks);
      process.stderr.write(`bridge    run ${i + 1}: ${mbps(b).toFixed(1)} MB/s in ${b.chunks} chunks\n`);
    }
    for (let i = 0; i < RUNS; i += 1) {
      const r = await app.driver.executeAsync(THROUGH_READER, url);
      if (r.error || r.bytes !== SIZE) throw new Error(`reader: ${JSON.stringify(r)}`);
      figures.reader.push(mbps(r));
      process.stderr.write(`reader    run ${i + 1}: ${mbps(r).toFixed(1)} MB/s in ${r.chunks} reads\n`);
    }
    const trips = await app.driver.executeAsync(ROUND_TRIPS, CALLS);
    if (trips.error) throw new Error(`get_platform_config: ${trips.error}`);
    const sorted = [...trips.times].sort((a, b) => a - b);

    const bridge = median(figures.bridge);
    const reader = median(figures.reader);
    const chromium = median(figures.chromium);
    const curl = median(figures.curl);
    console.log(
      `${Number(options.mib)} MiB from 127.0.0.1, median of ${RUNS} runs (MB = 10^6 bytes); app: ${EXECUTABLE}`,
    );
    const pieceKiB = SIZE / median(figures.chunks) / 1024;
    console.log(
      `through the bridge into the page   ${bridge.toFixed(1).padStart(8)} MB/s   (${pieceKiB.toFixed(0)} KiB a chunk on average)`,
    );
    console.log(
      `nativeFetch into a stream reader   ${reader.toFixed(1).padStart(8)} MB/s   reader/chromium ${(reader / chromium).toFixed(2)}`,
    );
    console.log(
      `Chromium fetch() in a page         ${chromium.toFixed(1).padStart(8)} MB/s   bridge/chromium ${(bridge / chromium).toFixed(2)}`,
    );
    console.log(
      `curl to /dev/null                  ${curl.toFixed(1).padStart(8)} MB/s   bridge/curl     ${(bridge / curl).toFixed(3)}`,
    );
    console.log(
      `get_platform_config round trip over ${CALLS} calls: p50 ${quantile(sorted, 0.5).toFixed(2)} ms, ` +
        `p99 ${quantile(sorted, 0.99).toFixed(2)} ms, mean ${(sorted.reduce((a, b) => a + b, 0) / sorted.length).toFixed(2)} ms`,
    );
  } finally {
    if (app) await app.stop();
    server.close();
    server.closeAllConnections?.();
  }
}

main().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
