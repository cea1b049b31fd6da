/** Test support: an ingestion stand-in on 127.0.0.1 for the analytics library. */
import { createServer, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { gunzipSync } from "node:zlib";
import type { PostHog } from "posthog-js";
import { BrowserAnalytics } from "./browserAnalytics";
import { deferredLibrary } from "./deferred-library";
import { posthogLibrary } from "./posthog-library";

export interface SentEvent {
  event: string;
  properties: Record<string, unknown>;
}

export interface Loopback {
  host: string;
  requests: string[];
  events: SentEvent[];
  close(): Promise<void>;
}

/** An ingestion stand-in on 127.0.0.1 that records every request and decodes event batches. */
export async function startLoopback(): Promise<Loopback> {
  const requests: string[] = [];
  const events: SentEvent[] = [];
  const server: Server = createServer((request, response) => {
    const chunks: Buffer[] = [];
    request.on("data", (chunk: Buffer) => chunks.push(chunk));
    request.on("end", () => {
      requests.push(`${request.method} ${request.url}`);
      const body = Buffer.concat(chunks);
      if (request.method === "POST" && body.length > 0) {
        const text = body[0] === 0x1f ? gunzipSync(body).toString("utf8") : body.toString("utf8");
        const payload = JSON.parse(text) as { batch?: SentEvent[] } | SentEvent;
        events.push(...("batch" in payload && payload.batch ? payload.batch : [payload as SentEvent]));
      }
      response.writeHead(200, {
        "access-control-allow-origin": "*",
        "access-control-allow-headers": "*",
        "content-type": "application/json",
      });
      response.end("{}");
    });
  });
  await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address() as AddressInfo;
  return {
    host: `http://127.0.0.1:${port}`,
    requests,
    events,
    close: () => new Promise<void>((done) => server.close(() => done())),
  };
}

export async function waitFor(condition: () => boolean, timeoutMs = 4000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > deadline) throw new Error("timed out");
    await new Promise((done) => setTimeout(done, 20));
  }
}

export const settle = () => new Promise((done) => setTimeout(done, 400));

/**
 * An analytics client over the given posthog-js instance and the page's storage, loaded on demand as the
 * application's is (without waiting for a page load, which a test page does not have).
 */
export function createClient(instance: PostHog): BrowserAnalytics {
  return new BrowserAnalytics({
    library: deferredLibrary(
      () => Promise.resolve(posthogLibrary(instance)),
      (start) => start(),
    ),
    localStorage: () => window.localStorage,
    sessionStorage: () => window.sessionStorage,
    location: () => window.location,
  });
}
