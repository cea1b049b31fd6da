import { spawn, type ChildProcess } from "node:child_process";
import { createHash, randomBytes } from "node:crypto";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import type { SessionStorageLike } from "../src";

const DEVPLATFORM = resolve(import.meta.dirname, "../../../../devplatform");

export interface Platform {
  url: string;
  port: number;
  key: string;
  stop(): Promise<void>;
  /** Starts the service again on the same port with the same data. */
  start(): Promise<void>;
  dispose(): Promise<void>;
}

export interface PlatformOptions {
  tokenTtl?: number;
  faults?: boolean;
  /** The scripted agent's pause between two events. */
  stepMs?: number;
}

function launch(args: string[]): Promise<{ child: ChildProcess; url: string }> {
  const child = spawn(process.execPath, ["--import", "tsx", join(DEVPLATFORM, "src/main.ts"), ...args], {
    cwd: DEVPLATFORM,
    stdio: ["ignore", "pipe", "pipe"],
  });
  return new Promise((resolveStart, reject) => {
    let output = "";
    const onData = (chunk: Buffer) => {
      output += chunk.toString();
      const match = /listening on (http:\/\/\S+)/.exec(output);
      if (match) {
        child.stdout?.off("data", onData);
        resolveStart({ child, url: match[1]! });
      }
    };
    child.stdout?.on("data", onData);
    child.stderr?.on("data", () => undefined);
    child.once("exit", (code) => reject(new Error(`development platform exited early (${code})`)));
  });
}

function stopChild(child: ChildProcess): Promise<void> {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((done) => {
    child.once("exit", () => done());
    child.kill("SIGTERM");
  });
}

/** Runs the repository's development platform (its authentication service included) on a loopback port. */
export async function startPlatform(options: PlatformOptions = {}): Promise<Platform> {
  const folder = mkdtempSync(join(tmpdir(), "lumaro-auth-test-"));
  const key = `test-publishable-${randomBytes(6).toString("hex")}`;
  const args = ["--data", join(folder, "platform.sqlite"), "--publishable-key", key];
  if (options.tokenTtl !== undefined) args.push("--token-ttl", String(options.tokenTtl));
  if (options.faults) args.push("--test-faults");
  if (options.stepMs !== undefined) args.push("--step-ms", String(options.stepMs));
  let running = await launch([...args, "--port", "0"]);
  const port = Number(new URL(running.url).port);
  const platform: Platform = {
    url: running.url,
    port,
    key,
    stop: () => stopChild(running.child),
    async start() {
      running = await launch([...args, "--port", String(port)]);
    },
    async dispose() {
      await stopChild(running.child);
      rmSync(folder, { recursive: true, force: true });
    },
  };
  return platform;
}

async function json(platform: Platform, method: string, path: string, body?: unknown, token?: string) {
  const headers: Record<string, string> = { Accept: "application/json" };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  if (token) headers.Authorization = `Bearer ${token}`;
  const response = await fetch(platform.url + path, {
    method,
    headers,
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await response.text();
  return { status: response.status, body: text ? (JSON.parse(text) as Record<string, any>) : null };
}

/** Plays the browser: a desktop sign-in request approved for the address; answers the one-time token hash. */
export async function approvedTokenHash(platform: Platform, email: string): Promise<string> {
  const verifier = randomBytes(32).toString("base64url");
  const challenge = createHash("sha256").update(verifier).digest("base64url");
  const state = randomBytes(32).toString("base64url");
  const created = await json(platform, "POST", "/v1/client/auth/requests", { challenge, state });
  const requestId = created.body?.request_id as string;
  const approval = await fetch(`${platform.url}/desktop/sign-in`, {
    method: "POST",
    headers: { "Content-Type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams({ request: requestId, decision: "approve", email }).toString(),
    redirect: "manual",
  });
  await approval.text();
  const exchange = await json(platform, "POST", `/v1/client/auth/requests/${requestId}/exchange`, { verifier });
  if (exchange.body?.status !== "approved") throw new Error("the sign-in request was not approved");
  return exchange.body.token_hash as string;
}

/** Whether the platform API accepts the access token. */
export async function platformAccepts(platform: Platform, token: string): Promise<boolean> {
  return (await json(platform, "GET", "/v1/me", undefined, token)).status === 200;
}

export async function setFaults(platform: Platform, faults: unknown): Promise<void> {
  const answer = await json(platform, "PUT", "/__dev/faults", faults);
  if (answer.status >= 300) throw new Error(`faults refused: ${answer.status}`);
}

export interface MemoryStorage extends SessionStorageLike {
  items: Map<string, string>;
}

export function memoryStorage(): MemoryStorage {
  const items = new Map<string, string>();
  return {
    items,
    getItem: async (key) => items.get(key) ?? null,
    setItem: async (key, value) => void items.set(key, value),
    removeItem: async (key) => void items.delete(key),
  };
}

/** The stored session's refresh token, to tell whether the library renewed the session. */
export function storedRefreshToken(storage: MemoryStorage, key: string): string | null {
  const item = storage.items.get(key);
  return item ? ((JSON.parse(item) as { refresh_token?: string }).refresh_token ?? null) : null;
}
