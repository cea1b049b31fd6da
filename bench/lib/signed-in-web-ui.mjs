// The built web UI signed in outside the app, for the benchmarks that look at
// it in Chromium: a local platform on a fresh data file with a user whose
// agent runs, a session of that user through the desktop sign-in, the start-up
// benchmark's stand-in for the shell holding it, the start-up benchmark's
// static server for the page, and a DevTools protocol client.
import { spawn } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { freePort, spawnPlatform, waitFor } from "../../shell/tests/e2e/harness.mjs";

const ROOT = resolve(import.meta.dirname, "../..");
const CONFIGURATION = JSON.parse(
  readFileSync(join(ROOT, "shell/config/client-configuration.development.json"), "utf8"),
);

export { freePort, waitFor };

/** Resolves with the first line a child writes to its standard output. */
function firstLine(child) {
  return new Promise((done, failed) => {
    let text = "";
    child.stdout.on("data", (data) => {
      text += data;
      if (text.includes("\n")) done(text.slice(0, text.indexOf("\n")).trim());
    });
    child.once("exit", (code) => failed(new Error(`${child.spawnfile} exited with ${code}`)));
  });
}

/** The local platform on a fresh data file, on the port given or a free one. */
export async function startPlatform({ port } = {}) {
  const folder = mkdtempSync(join(tmpdir(), "lumaro-bench-platform-"));
  port ??= await freePort();
  const child = spawnPlatform(port, join(folder, "platform.sqlite"));
  const url = `http://127.0.0.1:${port}`;
  await waitFor(
    () =>
      fetch(`${url}/v1/client/configuration`).then(
        (response) => response.ok,
        () => false,
      ),
    "the local platform's start",
    30_000,
  );
  return {
    url,
    stop() {
      child.kill();
      rmSync(folder, { recursive: true, force: true, maxRetries: 10 });
    },
  };
}

async function post(url, body, { headers = {}, form = false } = {}) {
  const response = await fetch(url, {
    method: "POST",
    headers: { "content-type": form ? "application/x-www-form-urlencoded" : "application/json", ...headers },
    body: form ? new URLSearchParams(body).toString() : JSON.stringify(body),
    redirect: "manual",
  });
  if (response.status >= 400) throw new Error(`${new URL(url).pathname} answered ${response.status}`);
  const text = await response.text();
  return text.startsWith("{") ? JSON.parse(text) : null;
}

/** A session of a new user with a running agent, through the desktop sign-in as a browser approves it. */
export async function signedInSession(platform, name) {
  const email = `${name}-${randomBytes(4).toString("hex")}@lumaro.test`;
  await post(`${platform}/__dev/agents`, { email });
  const verifier = randomBytes(32).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  const created = await post(`${platform}/v1/client/auth/requests`, {
    challenge,
    state: randomBytes(32).toString("base64url"),
  });
  await post(
    `${platform}/desktop/sign-in`,
    { request: created.request_id, decision: "approve", email },
    { form: true },
  );
  const exchange = await post(`${platform}/v1/client/auth/requests/${created.request_id}/exchange`, { verifier });
  const session = await post(
    `${platform}/auth/v1/verify`,
    { type: "email", token_hash: exchange.token_hash },
    { headers: { apikey: CONFIGURATION.supabasePublishableKey } },
  );
  session.expires_at ??= Math.floor(Date.now() / 1000) + Number(session.expires_in);
  return session;
}

/** The shell's stand-in for the page, answering with this platform's configuration and the session. */
function standInScript(platform, session) {
  const configuration = { ...CONFIGURATION, platformUrl: platform, supabaseUrl: platform };
  return readFileSync(join(ROOT, "bench/startup/native-stand-in.js"), "utf8")
    .replace("/*CONFIGURATION*/ null", JSON.stringify(configuration))
    .replace("/*SESSION*/ null", JSON.stringify(JSON.stringify(session)));
}

/**
 * The built UI from the start-up benchmark's static server, signed in: its
 * `url` loads the stand-in (which holds the session) before the application.
 * The script reaches the server in a file only this user can read, which the
 * server deletes once read.
 */
export async function serveSignedInUI(platform, session) {
  const folder = mkdtempSync(join(tmpdir(), "lumaro-bench-stand-in-"));
  const standIn = join(folder, "stand-in.js");
  writeFileSync(standIn, standInScript(platform, session), { mode: 0o600 });
  const server = spawn("python3", [join(ROOT, "bench/startup/run"), "--serve", standIn], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  try {
    const port = await firstLine(server);
    return {
      url: `http://127.0.0.1:${port}/?signed-in`,
      stop: () => server.kill(),
    };
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

/** A DevTools protocol client of the first page whose address contains `urlPart`, on Chromium's debugging port. */
export async function devtools(port, urlPart = "") {
  const target = await waitFor(async () => {
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      return targets.find((each) => each.type === "page" && each.url.includes(urlPart));
    } catch {
      return undefined;
    }
  }, "Chromium's page");
  const socket = new WebSocket(target.webSocketDebuggerUrl);
  await new Promise((done) => socket.addEventListener("open", done, { once: true }));
  let nextId = 1;
  const waiting = new Map();
  const listeners = new Map();
  socket.addEventListener("message", ({ data }) => {
    const message = JSON.parse(data);
    if (message.id === undefined) {
      for (const listener of listeners.get(message.method) ?? []) listener(message.params);
      return;
    }
    const { done, failed } = waiting.get(message.id);
    waiting.delete(message.id);
    if (message.error) failed(new Error(message.error.message));
    else done(message.result);
  });
  const send = (method, params = {}) =>
    new Promise((done, failed) => {
      const id = nextId++;
      waiting.set(id, { done, failed });
      socket.send(JSON.stringify({ id, method, params }));
    });
  return {
    send,
    on(method, listener) {
      listeners.set(method, [...(listeners.get(method) ?? []), listener]);
    },
    /** Runs a function body in the page (as WebDriver's execute does) and returns its value. */
    async execute(body, ...args) {
      const expression = `(function () { ${body} }).apply(null, ${JSON.stringify(args)})`;
      const result = await send("Runtime.evaluate", { expression, returnByValue: true, awaitPromise: true });
      if (result.exceptionDetails) throw new Error(result.exceptionDetails.text);
      return result.result.value;
    },
    close: () => socket.close(),
  };
}
