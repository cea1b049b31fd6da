/**
 * Unhandled errors reach the analytics service through the library's own handlers, scrubbed; this
 * file holds one library instance so that only its handlers are installed on the window.
 */
import { PostHog } from "posthog-js";
import { afterAll, beforeAll, expect, test } from "vitest";
import { createClient, startLoopback, waitFor, type Loopback } from "./loopback.support";
import { SCRUBBED_ERROR_MESSAGE } from "./scrub";

let loopback: Loopback;

beforeAll(async () => {
  loopback = await startLoopback();
});

afterAll(async () => {
  await loopback.close();
});

test("an unhandled error is reported without its message and without address queries", async () => {
  const instance = new PostHog();
  const client = createClient(instance);
  client.initialize("phc_loopback", loopback.host, "desktop", "1.2.3", "production");
  instance.set_config({ request_batching: false });
  await client.setConsent(true);

  const error = new TypeError("the draft says: meet at noon");
  error.stack = [
    "TypeError: the draft says: meet at noon",
    "    at send (http://localhost:3000/assets/chat.js?session=s3cr3t:10:5)",
  ].join("\n");
  // What the window does with an uncaught error: call its error handler.
  expect(typeof window.onerror).toBe("function");
  window.onerror?.(error.message, "http://localhost:3000/assets/chat.js?session=s3cr3t", 10, 5, error);

  await waitFor(() => loopback.events.some((event) => event.event === "$exception"));
  const report = loopback.events.find((event) => event.event === "$exception");
  expect(report?.properties.$exception_message).toBe(SCRUBBED_ERROR_MESSAGE);
  expect(report?.properties.$exception_list).toMatchObject([
    {
      type: "TypeError",
      value: SCRUBBED_ERROR_MESSAGE,
      stacktrace: { frames: [{ filename: "http://localhost:3000/assets/chat.js", lineno: 10, colno: 5 }] },
    },
  ]);
  const sent = JSON.stringify(loopback.events);
  expect(sent).not.toContain("noon");
  expect(sent).not.toContain("s3cr3t");
});
