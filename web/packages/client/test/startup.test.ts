// @vitest-environment node
import { afterEach, describe, expect, it, vi } from "vitest";
import { Outbox, validatePublicClientConfiguration } from "../src/index";

function base64Url(value: unknown): string {
  return Buffer.from(JSON.stringify(value)).toString("base64url");
}

const anonToken = `${base64Url({ alg: "HS256" })}.${base64Url({ role: "anon", iss: "supabase" })}.c2lnbmF0dXJl`;
const serviceToken = `${base64Url({ alg: "HS256" })}.${base64Url({ role: "service_role" })}.c2ln`;

const valid = {
  platformUrl: "https://platform.example.com",
  supabaseUrl: "https://auth.example.com/",
  supabasePublishableKey: "sb_publishable_AbC-123_x",
};

describe("validatePublicClientConfiguration", () => {
  it("returns a frozen copy that keeps only string optional members", () => {
    const result = validatePublicClientConfiguration({
      ...valid,
      environment: "production",
      releaseVersion: 7,
      posthogToken: "phc_1",
      posthogHost: "https://eu.i.posthog.com/",
      unknown: true,
    });
    expect(result).toEqual({
      ...valid,
      environment: "production",
      posthogToken: "phc_1",
      posthogHost: "https://eu.i.posthog.com/",
    });
    expect(Object.isFrozen(result)).toBe(true);
  });

  it.each([
    ["an anon-role token", { ...valid, supabasePublishableKey: anonToken }],
    [
      "local development addresses",
      { ...valid, platformUrl: "http://127.0.0.1:4010", supabaseUrl: "http://localhost:54321" },
    ],
    ["an IPv6 loopback address", { ...valid, platformUrl: "http://[::1]:4010/" }],
  ])("accepts %s", (_, value) => {
    expect(validatePublicClientConfiguration(value).platformUrl).toBe(value.platformUrl);
  });

  const refused: Array<[string, unknown, string]> = [
    ["an array", [], "The app requires bundled service configuration."],
    [
      "a missing authentication address",
      { ...valid, supabaseUrl: undefined },
      "The app requires bundled service addresses.",
    ],
    [
      "a missing key",
      { ...valid, supabasePublishableKey: undefined },
      "A public Supabase key is required for client builds.",
    ],
    [
      "a key with surrounding space",
      { ...valid, supabasePublishableKey: " sb_publishable_x" },
      "A public Supabase key is required for client builds.",
    ],
    [
      "a bare key prefix",
      { ...valid, supabasePublishableKey: "sb_publishable_" },
      "Client builds require a Supabase publishable key or an anon-role JWT.",
    ],
    [
      "a service-role token",
      { ...valid, supabasePublishableKey: serviceToken },
      "Client builds require a Supabase publishable key or an anon-role JWT.",
    ],
    [
      "a secret key",
      { ...valid, supabasePublishableKey: "sb_secret_abc" },
      "Client builds require a Supabase publishable key or an anon-role JWT.",
    ],
    [
      "plain HTTP to a remote host",
      { ...valid, platformUrl: "http://platform.example.com" },
      "Client services require HTTPS or a local development address.",
    ],
    [
      "a platform address with the path /api",
      { ...valid, platformUrl: "https://platform.example.com/api" },
      "Client service addresses must be origins.",
    ],
    [
      "an address with a query",
      { ...valid, supabaseUrl: "https://auth.example.com/?x" },
      "Client service addresses must be origins.",
    ],
    [
      "an address with credentials",
      { ...valid, supabaseUrl: "https://u:p@auth.example.com" },
      "Client service addresses must be origins.",
    ],
    [
      "an analytics host without a token",
      { ...valid, posthogHost: "https://eu.i.posthog.com" },
      "Analytics requires both a public project token and a regional origin.",
    ],
    [
      "an analytics token without a host",
      { ...valid, posthogToken: "phc_1" },
      "Analytics requires both a public project token and a regional origin.",
    ],
    [
      "an unapproved analytics host",
      { ...valid, posthogToken: "phc_1", posthogHost: "https://analytics.example.com" },
      "Analytics requires an approved regional origin.",
    ],
  ];
  it.each(refused)("refuses %s", (_, value, message) => {
    expect(() => validatePublicClientConfiguration(value)).toThrow(message);
  });
});

describe("Outbox", () => {
  afterEach(() => vi.restoreAllMocks());

  it("reuses the identifier of an unaccepted message and forgets it once accepted", () => {
    const outbox = new Outbox();
    const first = outbox.clientId("chat-1", "hello", []);
    expect(first).toMatch(/^[0-9a-z]+-1-[0-9a-z]{10}$/);
    expect(outbox.clientId("chat-1", "hello", [])).toBe(first);
    expect(outbox.clientId("chat-2", "hello", [])).not.toBe(first);
    expect(outbox.clientId("chat-1", "hello", ["att"])).not.toBe(first);
    outbox.accepted("chat-1", "hello", []);
    const second = outbox.clientId("chat-1", "hello", []);
    expect(second).not.toBe(first);
    expect(second).toMatch(/^[0-9a-z]+-4-/);
  });

  it("pads the random part to ten characters", () => {
    vi.spyOn(Math, "random").mockReturnValue(0.5);
    expect(new Outbox().clientId("c", "t", [])).toMatch(/-1-i000000000$/);
  });
});
