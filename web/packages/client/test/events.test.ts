// @vitest-environment node
import { describe, expect, it } from "vitest";
import {
  PlatformCardValidationError,
  WireError,
  isPlatformCardAttachment,
  parsePlatformCard,
  parsePlatformEvent,
  platformCardHref,
  platformCardTexts,
} from "../src/index";
import { TS, attachment } from "./fixtures";

const run = { chat_id: "chat-1", run_id: "run-1" };
const action = { name: "gmail.send", app: "gmail", category: "send", scope: {}, can_remember: true };
const approvalHead = {
  delivery_chat_id: null,
  id: "ap-1",
  chat_id: "chat-1",
  tool_call_id: "call-1",
  tool_name: "gmail_send",
};

const validEvents: Array<Record<string, unknown>> = [
  {
    type: "request_state",
    request_id: "1-2",
    chat_id: "chat-1",
    run_id: null,
    input_entry_id: null,
    source: "chat",
    label: null,
    error: "",
    status: "queued",
  },
  {
    type: "request_state",
    request_id: "1-2",
    chat_id: "chat-1",
    run_id: null,
    input_entry_id: "e-1",
    source: "chat",
    label: null,
    error: "",
    status: "unanswered",
  },
  { type: "run_start", ...run, source: "job", label: "Digest", task: "t", helper_id: null },
  { type: "text_delta", ...run, segment_id: "s-1", delta: "Hel" },
  { type: "response_end", ...run, segment_id: "s-1", entry_id: "e-2" },
  { type: "run_persisted", ...run, entry_ids: ["e-2"], source: "chat", label: null, error: "" },
  { type: "tool_start", ...run, tool_call_id: "call-1", name: "web_search", arguments: { q: "x" } },
  { type: "tool_end", ...run, tool_call_id: "call-1", is_error: false, attachments: [attachment], error_code: null },
  { type: "run_status", ...run, text: "Waiting for approval" },
  { type: "run_end", ...run, error: "", output: null },
  {
    type: "post",
    chat_id: "chat-1",
    run_id: null,
    id: "p-1",
    source: "reminder",
    label: null,
    text: "Hi",
    attachments: [],
  },
  { type: "approval", ...approvalHead, status: "pending", arguments: {}, action, expires_at: TS },
  { type: "approval", ...approvalHead, status: "expired" },
  { type: "memory_edit", edit_id: "edit-1", activity: null, finished: true, changed: false, summary: null },
];

describe("platform events", () => {
  it.each(validEvents.map((event) => [`${event.type} ${event.status ?? ""}`, event]))("accepts %s", (_, event) => {
    expect(parsePlatformEvent(event, "message")).toEqual(event);
  });

  it("drops members that a settled approval does not carry", () => {
    const event = parsePlatformEvent({ type: "approval", ...approvalHead, status: "denied", arguments: {}, action });
    expect(event).toEqual({ type: "approval", ...approvalHead, status: "denied" });
  });

  const invalid: Array<[string, unknown, string | undefined, string, string]> = [
    [
      "a frame named differently from its type",
      { type: "run_end", ...run, error: "" },
      "text_delta",
      "$.type",
      "event text_delta",
    ],
    ["an unknown type", { type: "typing", ...run }, undefined, "$.type", "platform event type"],
    ["an empty type", { type: "" }, undefined, "$.type", "nonempty string"],
    ["an array", [], undefined, "$", "object"],
    [
      "an assigned request without a run",
      { ...validEvents[0], status: "assigned", input_entry_id: "e-1" },
      undefined,
      "$.run_id",
      "run identity only for an assigned request",
    ],
    [
      "a request in the lookup-only unknown status",
      { ...validEvents[0], status: "unknown" },
      undefined,
      "$.status",
      "queued | assigned | unanswered",
    ],
    [
      "a pending approval without an expiry",
      { type: "approval", ...approvalHead, status: "pending", arguments: {}, action },
      undefined,
      "$.expires_at",
      "ISO datetime",
    ],
    [
      "a tool end with a bad attachment",
      { ...validEvents[7], attachments: [{ ...attachment, size: -1 }] },
      undefined,
      "$.attachments[0].size",
      "integer between 0 and Infinity",
    ],
    ["a run status with empty text", { type: "run_status", ...run, text: "" }, undefined, "$.text", "nonempty string"],
  ];
  it.each(invalid)("rejects %s", (_, value, name, path, expectation) => {
    let thrown: unknown;
    try {
      parsePlatformEvent(value, name);
    } catch (error) {
      thrown = error;
    }
    expect(thrown).toBeInstanceOf(WireError);
    expect((thrown as Error).message).toBe(`Invalid platform payload at ${path}: expected ${expectation}`);
  });

  it("accepts an unnamed or empty-named frame of any type", () => {
    for (const name of [undefined, "", "message", "text_delta"]) {
      expect(parsePlatformEvent(validEvents[3], name).type).toBe("text_delta");
    }
  });
});

describe("platform cards", () => {
  function cardFailure(source: string): { path: string; message: string } {
    try {
      parsePlatformCard(source);
    } catch (error) {
      expect(error).toBeInstanceOf(PlatformCardValidationError);
      const failure = error as PlatformCardValidationError;
      expect(failure.name).toBe("PlatformCardValidationError");
      return { path: failure.path, message: failure.message };
    }
    throw new Error("expected the card to fail");
  }

  const cards: Array<[string, unknown, string, { key: string } | { literal: string }, string]> = [
    ["apps", { kind: "apps" }, "/apps", { key: "client.platformCard.apps.title" }, "client.platformCard.apps.action"],
    [
      "an app overview",
      { kind: "app", slug: "gmail", name: "Gmail", section: "overview" },
      "/apps/gmail",
      { literal: "Gmail" },
      "client.platformCard.app.open",
    ],
    [
      "appearance settings",
      { kind: "settings", section: "appearance" },
      "/config/account",
      { key: "client.platformCard.appearance.title" },
      "client.platformCard.appearance.action",
    ],
    [
      "permission settings",
      { kind: "settings", section: "permissions" },
      "/config/permissions",
      { key: "client.platformCard.permissions.title" },
      "client.platformCard.permissions.action",
    ],
  ];
  it.each(cards)("leads %s to its route and texts", (_, destination, href, title, actionKey) => {
    const card = parsePlatformCard(JSON.stringify({ version: 1, destination }));
    expect(platformCardHref(card)).toBe(href);
    expect(platformCardTexts(card).title).toEqual(title);
    expect(platformCardTexts(card).actionKey).toBe(actionKey);
  });

  it("encodes the slug and adds the accounts section to the route", () => {
    const card = parsePlatformCard(
      JSON.stringify({
        version: 1,
        destination: { kind: "app", slug: "g-mail_2", name: "Gmail", section: "accounts" },
      }),
    );
    expect(platformCardHref(card)).toBe("/apps/g-mail_2?section=accounts");
    expect(platformCardTexts(card).actionKey).toBe("client.platformCard.app.manageAccounts");
  });

  const invalid: Array<[string, string, string, string]> = [
    [
      "an extra top-level member",
      JSON.stringify({ version: 1, destination: { kind: "apps" }, note: "x" }),
      "card.note",
      "a supported field",
    ],
    [
      "an extra destination member",
      JSON.stringify({ version: 1, destination: { kind: "apps", slug: "x" } }),
      "card.destination.slug",
      "a supported field",
    ],
    ["version 2", JSON.stringify({ version: 2, destination: { kind: "apps" } }), "card.version", "1"],
    ["an array", "[]", "card", "an object"],
    [
      "an unknown kind",
      JSON.stringify({ version: 1, destination: { kind: "home" } }),
      "card.destination.kind",
      "apps, app or settings",
    ],
    [
      "an upper-case slug",
      JSON.stringify({ version: 1, destination: { kind: "app", slug: "Gmail", name: "G", section: "overview" } }),
      "card.destination.slug",
      "a lowercase app identifier",
    ],
    [
      "a blank name",
      JSON.stringify({ version: 1, destination: { kind: "app", slug: "g", name: "  ", section: "overview" } }),
      "card.destination.name",
      "text between 1 and 160 characters",
    ],
    [
      "a long slug",
      JSON.stringify({
        version: 1,
        destination: { kind: "app", slug: "g".repeat(101), name: "G", section: "overview" },
      }),
      "card.destination.slug",
      "text between 1 and 100 characters",
    ],
    [
      "an app section of settings",
      JSON.stringify({ version: 1, destination: { kind: "app", slug: "g", name: "G", section: "settings" } }),
      "card.destination.section",
      "overview or accounts",
    ],
    [
      "an unknown settings section",
      JSON.stringify({ version: 1, destination: { kind: "settings", section: "billing" } }),
      "card.destination.section",
      "a supported settings section",
    ],
  ];
  it.each(invalid)("rejects %s", (_, source, path, expectation) => {
    expect(cardFailure(source)).toEqual({ path, message: `${path}: expected ${expectation}` });
  });

  it("refuses a document over 16 KiB before parsing it", () => {
    const prefix = JSON.stringify({ version: 1, destination: { kind: "apps" } });
    const exact = prefix + " ".repeat(16_384 - prefix.length);
    expect(parsePlatformCard(exact).destination.kind).toBe("apps");
    const over = "{" + " ".repeat(16_384);
    expect(cardFailure(over)).toEqual({ path: "card", message: "card: expected at most 16 KiB of JSON" });
  });

  it("recognises card attachments by name and media type, ignoring case", () => {
    expect(isPlatformCardAttachment("Shortcut.PLATFORM.json", "application/VND.orvanel.platform-card+json")).toBe(true);
    expect(isPlatformCardAttachment("shortcut.json", "application/vnd.orvanel.platform-card+json")).toBe(false);
    expect(isPlatformCardAttachment("shortcut.platform.json", "application/json")).toBe(false);
  });
});
