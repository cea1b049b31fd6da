import { describe, expect, test } from "vitest";
import {
  analyticsError,
  analyticsExceptions,
  analyticsPath,
  analyticsRoutes,
  pageOrigin,
  scrubEvent,
  SCRUBBED_ERROR_MESSAGE,
  type AnalyticsEvent,
} from "./scrub";

describe("analyticsPath", () => {
  test.each([
    ["/", "/"],
    ["/home", "/home"],
    ["/home?tab=1", "/home"],
    ["/apps/skills#top", "/apps/skills"],
    ["/chat/c-81f2", "/chat/:id"],
    ["/chat/c-81f2/messages/9", "/chat/:id"],
    ["/chat/c-81f2?q=secret", "/chat/:id"],
    ["/apps/category/collection-design", "/apps/category/:id"],
    ["/apps/mcp/server-1", "/apps/mcp/:id"],
    ["/apps/gmail", "/apps/:id"],
    ["/config/permissions/rule-3", "/config/permissions/:id"],
    ["/admin/agents/a1", "/admin/agents/:id"],
    ["/agent-edit/a1", "/agent-edit/:id"],
    // A prefix counts only when the path extends it with a "/".
    ["/chatter", "/:id"],
    ["/apps-extra/1", "/:id"],
    ["/home/", "/:id"],
    ["/someone@example.com", "/:id"],
    ["", "/:id"],
    ["?q=1", "/:id"],
  ])("%j gives %j", (value, expected) => {
    expect(analyticsPath(value)).toBe(expected);
  });

  test("known routes carry no query and no fragment", () => {
    for (const route of analyticsRoutes) expect(route).toMatch(/^\/[^?#]*$/);
  });
});

describe("analyticsError", () => {
  function errorWith(name: string, stack: string | undefined): Error {
    const error = new Error("the user's secret text");
    error.name = name;
    error.stack = stack;
    return error;
  }

  test.each([
    ["TypeError", "TypeError"],
    ["", "Error"],
    ["Not Valid", "Error"],
    ["Fehler_1", "Error"],
    ["A".repeat(64), "A".repeat(64)],
    ["A".repeat(65), "Error"],
  ])("the name %j is kept as %j", (name, expected) => {
    const scrubbed = analyticsError(errorWith(name, undefined));
    expect(scrubbed.name).toBe(expected);
    expect(scrubbed.message).toBe(SCRUBBED_ERROR_MESSAGE);
    expect(scrubbed.stack).toBe(`${expected}: ${SCRUBBED_ERROR_MESSAGE}`);
  });

  test("the stack keeps only frame lines, without queries and fragments", () => {
    const stack = [
      "TypeError: the user's secret text",
      "    more of the secret message",
      "    at send (app://localhost/assets/chat.js?token=abc:10:5)",
      "\tat app://localhost/assets/main.js#frag:3:1",
      "at notIndented (x.js:1:1)",
      "    at Object.<anonymous> (app://localhost/a.js?v=1 b.js?c=2)",
    ].join("\n");
    expect(analyticsError(errorWith("TypeError", stack)).stack).toBe(
      [
        `TypeError: ${SCRUBBED_ERROR_MESSAGE}`,
        "    at send (app://localhost/assets/chat.js)",
        "\tat app://localhost/assets/main.js",
        "    at Object.<anonymous> (app://localhost/a.js b.js)",
      ].join("\n"),
    );
  });

  test.each([
    ["a string", "secret"],
    ["null", null],
    ["an object with a numeric name", { name: 42, stack: 7 }],
  ])("%s gives a plain Error", (_name, value) => {
    const scrubbed = analyticsError(value);
    expect(scrubbed).toBeInstanceOf(Error);
    expect(scrubbed.name).toBe("Error");
    expect(scrubbed.stack).toBe(`Error: ${SCRUBBED_ERROR_MESSAGE}`);
  });
});

describe("analyticsExceptions", () => {
  test.each([
    ["undefined", undefined],
    ["null", null],
    ["an object", { type: "TypeError", value: "secret" }],
    ["a string", "TypeError: secret"],
  ])("%s that is not a list gives an empty list", (_name, value) => {
    expect(analyticsExceptions(value)).toEqual([]);
  });

  test("entries keep well-formed types, mechanisms and frame fields only", () => {
    const list = [
      {
        type: "TypeError",
        value: "secret message",
        module: "secret-module",
        mechanism: { type: "onunhandledrejection", handled: false, synthetic: "no", source: "x" },
        stacktrace: {
          type: "resolved",
          frames: [
            {
              filename: "app://localhost/chat.js?token=abc",
              abs_path: "app://localhost/chat.js#x",
              function: "send",
              lineno: 10,
              colno: 5,
              in_app: true,
              platform: "web:javascript",
              context_line: "const password = 'secret'",
              vars: { password: "secret" },
              debug_id: { nested: true },
            },
            "not a frame",
          ],
        },
      },
      { type: "Bad Type!", mechanism: { type: "has space", handled: true } },
      "not an entry",
      ["nor", "this"],
    ];
    expect(analyticsExceptions(list)).toEqual([
      {
        value: SCRUBBED_ERROR_MESSAGE,
        type: "TypeError",
        mechanism: { type: "onunhandledrejection", handled: false },
        stacktrace: {
          type: "raw",
          frames: [
            {
              filename: "app://localhost/chat.js",
              abs_path: "app://localhost/chat.js",
              function: "send",
              lineno: 10,
              colno: 5,
              in_app: true,
              platform: "web:javascript",
            },
          ],
        },
      },
      { value: SCRUBBED_ERROR_MESSAGE, mechanism: { handled: true } },
    ]);
  });
});

describe("before sending", () => {
  const base = "http://localhost:3000/";

  function event(properties: Record<string, unknown>, name = "message_submitted"): AnalyticsEvent {
    return { event: name, properties };
  }

  test("nothing leaves without consent", () => {
    expect(scrubEvent(event({ a: 1 }), false, base)).toBeNull();
    expect(scrubEvent(null, true, base)).toBeNull();
  });

  test("a chat address with a query under $current_url becomes the origin, /chat and /:id", () => {
    const scrubbed = scrubEvent(event({ $current_url: "http://localhost:3000/chat/c-81f2?draft=secret" }), true, base);
    expect(scrubbed?.properties.$current_url).toBe("http://localhost:3000/chat/:id");
  });

  test.each([
    ["$pathname", "/goals/g-1", "http://localhost:3000/:id"],
    ["$referrer", "https://mail.example.com/inbox/123?u=me", "https://mail.example.com/:id"],
    ["$initial_current_url", "http://localhost:3000/home", "http://localhost:3000/home"],
    ["$prev_pageview_pathname", "/apps/gmail", "http://localhost:3000/apps/:id"],
    ["$session_entry_URL", "http://localhost:3000/chat?x", "http://localhost:3000/chat"],
    ["Referrer", "app://localhost/config/account", "app://localhost/config/account"],
  ])("%s %j becomes %j", (name, value, expected) => {
    expect(scrubEvent(event({ [name]: value }), true, base)?.properties[name]).toBe(expected);
  });

  test("address properties that do not parse are dropped; other values stay", () => {
    const scrubbed = scrubEvent(
      event({ $current_url: "http://[broken", url_count: 3, attachment_count: 2, $host: "localhost:3000" }),
      true,
      base,
    );
    expect(scrubbed?.properties).toEqual({ url_count: 3, attachment_count: 2, $host: "localhost:3000" });
  });

  test("element texts, exception steps, console output and person data are removed", () => {
    const scrubbed = scrubEvent(
      {
        event: "$autocapture",
        properties: {
          $elements: [{ $el_text: "secret" }],
          $elements_chain: "button:text=secret",
          $exception_steps: [{ message: "secret" }],
          $console_log: "secret",
          $set: { email: "someone@example.com" },
          $set_once: { name: "Someone" },
          $event_type: "click",
        },
        $set: { email: "someone@example.com" },
        $set_once: { name: "Someone" },
      },
      true,
      base,
    );
    expect(scrubbed).toEqual({ event: "$autocapture", properties: { $event_type: "click" } });
  });

  test("an exception event loses its message and its list is scrubbed, even when it is not a list", () => {
    const scrubbed = scrubEvent(
      event({ $exception_message: "secret", $exception_list: { type: "TypeError", value: "secret" } }, "$exception"),
      true,
      base,
    );
    expect(scrubbed?.properties).toEqual({ $exception_message: SCRUBBED_ERROR_MESSAGE, $exception_list: [] });
  });

  test("the event handed over is not changed", () => {
    const original = event({ $current_url: "http://localhost:3000/chat/c-1?q", $set: { a: 1 } });
    scrubEvent(original, true, base);
    expect(original.properties).toEqual({ $current_url: "http://localhost:3000/chat/c-1?q", $set: { a: 1 } });
  });

  test.each([
    ["http://localhost:3000/chat/1?q", "http://localhost:3000/"],
    ["app://localhost/home", "app://localhost/"],
  ])("the page %j is read against %j", (href, expected) => {
    expect(pageOrigin({ href })).toBe(expected);
  });
});
