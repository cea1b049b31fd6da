import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { CALL, RECORD_CHANNELS } from "./bridge-call.mjs";
import { PLATFORM, ROOT, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";

// Signs a user in at the HTTP level, as the browser and the app would
// together, and gives the user a running agent. The access token and the
// home chat.
async function userWithAgent(email) {
  const post = async (path, body, headers = {}) => {
    const answer = await fetch(`${PLATFORM}${path}`, {
      method: "POST",
      headers: { "Content-Type": "application/json", ...headers },
      body: JSON.stringify(body),
    });
    assert.ok(answer.ok, `${path} answered ${answer.status}`);
    return answer.json();
  };
  const verifier = randomBytes(32).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  const state = randomBytes(32).toString("base64url");
  const { request_id: request } = await post("/v1/client/auth/requests", { challenge, state });
  await fetch(`${PLATFORM}/desktop/sign-in`, {
    method: "POST",
    body: new URLSearchParams({ request, decision: "approve", email }),
    redirect: "manual",
  });
  const { token_hash } = await post(`/v1/client/auth/requests/${request}/exchange`, { verifier });
  const config = JSON.parse(readFileSync(join(ROOT, "shell/config/client-configuration.development.json"), "utf8"));
  const session = await post(
    "/auth/v1/verify",
    { type: "email", token_hash },
    { apikey: config.supabasePublishableKey },
  );
  await post("/__dev/agents", { email });
  const home = await fetch(`${PLATFORM}/v1/agents/home`, {
    headers: { Authorization: `Bearer ${session.access_token}` },
  });
  assert.equal(home.status, 200);
  return { token: session.access_token, chat: (await home.json()).chat_id };
}

// In the page: uploads a file of `size` patterned bytes as multipart form
// data through the app's own fetch (the shell's broker), reads it back the
// same way and compares.
const UPLOAD_AND_READ_BACK = `
const [base, chat, token, size, done] = arguments;
(async () => {
  const transport = window.__lumaroAutomation;
  if (!transport) return done({ error: "the page exposes no transport to automation" });
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 1) bytes[i] = (i * 7 + (i >> 16)) & 255;
  const form = new FormData();
  form.append("file", new Blob([bytes], { type: "application/octet-stream" }), "nine.bin");
  const headers = { Authorization: "Bearer " + token };
  const upload = await transport.nativeFetch(base + "/v1/agents/chats/" + chat + "/attachments", {
    method: "POST",
    headers,
    body: form,
  });
  const record = await upload.json();
  if (upload.status !== 201) return done({ status: upload.status, record });
  const back = await transport.nativeFetch(base + "/v1/agents/attachments/" + record.id, { headers });
  const read = new Uint8Array(await back.arrayBuffer());
  let same = read.length === bytes.length;
  for (let i = 0; same && i < read.length; i += 1) same = read[i] === bytes[i];
  done({ status: upload.status, size: record.size, readStatus: back.status, readLength: read.length, same });
})().catch((error) => done({ error: String((error && error.message) || error) }));
`;

const platformState = (driver) =>
  driver.execute("return document.querySelector('[data-platform-state]')?.getAttribute('data-platform-state') ?? null");

describe("the platform runtime inside the app", () => {
  let platform;
  before(async () => {
    platform = await startPlatform();
  });
  after(() => platform?.stop());

  it("starts against the local platform and publishes ready, signed out", async () => {
    const desktop = await startDesktop({ keyring: true });
    const app = await startApp(desktop);
    try {
      await waitFor(async () => (await platformState(app.driver)) === "ready", "the ready runtime", 30_000);
      const phase = await app.driver.execute(
        "return document.querySelector('[data-platform-state]').dataset.sessionPhase",
      );
      assert.equal(phase, "signedOut");
    } finally {
      await app.stop();
      desktop.stop();
    }
  });

  it("streams a platform response through the shell into the page, and cancels a stalled one", async () => {
    const desktop = await startDesktop();
    const app = await startApp(desktop);
    const driver = app.driver;
    try {
      await waitFor(() => driver.execute("return document.querySelector('h1') !== null"), "the start screen");
      await driver.execute(RECORD_CHANNELS);
      const base = PLATFORM;
      const request = (id, path) => ({
        id,
        url: `${base}${path}`,
        method: "GET",
        headers: { accept: "application/json" },
      });
      const done = await driver.executeAsync(CALL, "platform_request", {
        request: request("e2e-1", "/v1/client/configuration"),
        channel: { __channel: 9001 },
      });
      assert.equal(done.ok, true, JSON.stringify(done));
      await waitFor(
        () => driver.execute("return (window.__channels[9001] ?? []).some((m) => m.kind === 'end')"),
        "the end of the response",
      );
      const messages = await driver.execute("return window.__channels[9001]");
      assert.equal(messages[0].kind, "headers");
      assert.equal(messages[0].status, 200);
      assert.equal(messages.at(-1).kind, "end");
      const body = messages
        .filter((m) => m.kind === "chunk")
        .map((m) => m.bytes)
        .join("");
      assert.equal(typeof JSON.parse(body).dashboard_url, "string");

      await fetch(`${base}/__dev/faults`, {
        method: "PUT",
        body: JSON.stringify({ stalls: [{ path: "/v1/agents/home" }] }),
      });
      const pending = driver.executeAsync(CALL, "platform_request", {
        request: request("e2e-2", "/v1/agents/home"),
        channel: { __channel: 9002 },
      });
      await delay(500);
      const cancel = await driver.executeAsync(CALL, "cancel_platform_request", { id: "e2e-2" });
      assert.equal(cancel.ok, true);
      const cancelled = await pending;
      assert.equal(cancelled.error, "Request cancelled");
      assert.equal(await driver.execute("return (window.__channels[9002] ?? []).some((m) => m.kind === 'end')"), false);
    } finally {
      await fetch(`${PLATFORM}/__dev/faults`, { method: "DELETE" }).catch(() => undefined);
      await app.stop();
      desktop.stop();
    }
  });

  it("uploads a 9 MiB attachment through the app's transport and reads it back intact", async () => {
    const size = 9 * 1024 * 1024;
    const { token, chat } = await userWithAgent(`upload-${Date.now()}@lumaro.test`);
    const desktop = await startDesktop();
    const app = await startApp(desktop);
    const driver = app.driver;
    try {
      await waitFor(() => driver.execute("return document.querySelector('h1') !== null"), "the start screen");
      // Under the client's own 60 s limit on a WebDriver command.
      await driver.setTimeouts({ script: 50_000 });
      const result = await driver.executeAsync(UPLOAD_AND_READ_BACK, PLATFORM, chat, token, size);
      assert.deepEqual(result, { status: 201, size, readStatus: 200, readLength: size, same: true });
    } finally {
      await app.stop();
      desktop.stop();
    }
  });

  it("publishes secureStorage when there is no secret store", async () => {
    const desktop = await startDesktop({ keyring: false });
    const app = await startApp(desktop);
    try {
      await waitFor(
        async () => (await platformState(app.driver)) === "secureStorage",
        "the secure storage gate",
        30_000,
      );
      const gate = await app.driver.execute("return document.querySelector('[role=alert]').textContent");
      assert.match(gate, /saved sign-in/);
    } finally {
      await app.stop();
      desktop.stop();
    }
  });
});
