/**
 * The analytics client over the real posthog-js, sending to a loopback server started here: what
 * leaves, and that nothing leaves without consent or without a token.
 */
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { PostHog } from "posthog-js";
import { afterEach, beforeEach, describe, expect, test } from "vitest";
import { SCRUBBED_ERROR_MESSAGE } from "./scrub";
import { startAnalytics } from "./index";
import { createClient, settle, startLoopback, waitFor, type Loopback } from "./loopback.support";

let loopback: Loopback;

beforeEach(async () => {
  window.localStorage.clear();
  window.sessionStorage.clear();
  loopback = await startLoopback();
});

afterEach(async () => {
  await loopback.close();
});

describe("over posthog-js", () => {
  test("with consent, events leave scrubbed and carry the registered properties", async () => {
    const instance = new PostHog();
    const client = createClient(instance);
    client.initialize("phc_loopback", loopback.host, "desktop", "1.2.3", "staging");
    instance.set_config({ request_batching: false });
    await client.setConsent(true);

    client.capture("message_submitted", {
      attachment_count: 2,
      $current_url: "http://localhost:3000/chat/c-81f2?draft=hello#end",
      $set: { email: "someone@example.com" },
    });
    client.captureException(new Error("token abc leaked in a message"));
    // The two events leave in separate posts, which may arrive in either order.
    await waitFor(() =>
      ["message_submitted", "$exception"].every((name) => loopback.events.some((event) => event.event === name)),
    );

    const submitted = loopback.events.find((event) => event.event === "message_submitted");
    expect(submitted?.properties).toMatchObject({
      attachment_count: 2,
      $current_url: "http://localhost:3000/chat/:id",
      surface: "desktop",
      app_version: "1.2.3",
      environment: "staging",
      event_schema_version: 1,
    });
    expect(submitted?.properties).not.toHaveProperty("$set");
    const exception = loopback.events.find((event) => event.event === "$exception");
    expect(exception?.properties.$exception_message).toBe(SCRUBBED_ERROR_MESSAGE);
    const sent = JSON.stringify(loopback.events);
    expect(sent).not.toContain("leaked");
    expect(sent).not.toContain("draft=hello");
    // Neither feature flags nor remote settings are asked for: only event posts.
    expect(loopback.requests.every((line) => line.startsWith("POST /e/"))).toBe(true);
  });

  test.each([
    ["with no choice", undefined],
    ["after a refusal", false],
  ] as const)("%s nothing is sent, not even through the library directly", async (_name, choice) => {
    const instance = new PostHog();
    const client = createClient(instance);
    client.initialize("phc_loopback", loopback.host, "desktop", "1.2.3", "production");
    instance.set_config({ request_batching: false });
    if (choice !== undefined) await client.setConsent(choice);

    client.capture("message_submitted", { attachment_count: 0 });
    client.captureException(new Error("boom"));
    instance.capture("bypassing_the_client", {});
    await settle();
    expect(loopback.requests).toEqual([]);
  });

  test("an opt-out after an opt-in stops sending and clears the library's session keys", async () => {
    const instance = new PostHog();
    const client = createClient(instance);
    client.initialize("phc_loopback", loopback.host, "desktop", "1.2.3", "production");
    instance.set_config({ request_batching: false });
    await client.setConsent(true);
    window.sessionStorage.setItem("ph_phc_loopback_window_id", "w");
    window.sessionStorage.setItem("lumaro.other", "kept");
    await client.setConsent(false);
    await settle();
    const before = loopback.events.length;

    client.capture("message_submitted", { attachment_count: 0 });
    instance.capture("bypassing_the_client", {});
    await settle();
    expect(loopback.events.length).toBe(before);
    expect(window.sessionStorage.getItem("ph_phc_loopback_window_id")).toBeNull();
    expect(window.sessionStorage.getItem("lumaro.other")).toBe("kept");
  });
});

describe("builds without an analytics token", () => {
  test("start nothing and send nothing, whatever the consent", async () => {
    const instance = new PostHog();
    const client = createClient(instance);
    startAnalytics({ posthogHost: loopback.host, releaseVersion: "1.2.3" }, client);
    startAnalytics({ posthogToken: "", posthogHost: loopback.host }, client);
    await client.setConsent(true);
    client.capture("message_submitted", { attachment_count: 0 });
    client.captureException(new Error("boom"));
    await settle();
    expect(client.isConfigured()).toBe(false);
    expect(instance.__loaded).toBe(false);
    expect(loopback.requests).toEqual([]);
  });

  test("the development configuration carries no token", () => {
    const path = resolve(import.meta.dirname, "../../../../shell/config/client-configuration.development.json");
    const configuration = JSON.parse(readFileSync(path, "utf8")) as Record<string, unknown>;
    expect(configuration.posthogToken ?? null).toBeNull();
  });
});
