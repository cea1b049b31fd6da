import { describe, expect, it } from "vitest";
import { toolArguments } from "./arguments";
import { action, approval } from "./fixtures.support";
import { presentApproval, summarizeApproval } from "./presentation";

const gmail = {
  name: "Gmail",
  tools: [
    {
      slug: "GMAIL_SEND_EMAIL",
      name: "SEND_EMAIL_NOW",
      description: null,
      scopes: [],
      no_auth: false,
      category: "send" as const,
    },
  ],
  accounts: [
    { id: "ca-1", toolkit: "gmail", label: "work@example.com", status: "active", is_default: true },
    { id: "ca-2", toolkit: "gmail", label: "ca-2", status: "active", is_default: false },
  ],
};

describe("argument rows", () => {
  it.each([
    { input: undefined, rows: [] },
    { input: {}, rows: [] },
    { input: { user_id: "u1" }, rows: [] },
    { input: "plain text", rows: [["Details", "plain text"]] },
    {
      input: {
        subject: "Hi",
        body: "Hello",
        to: "a@example.com",
        zeta: 1,
        cc: "b@example.com",
        connected_account_id: "x",
      },
      rows: [
        ["To", "a@example.com"],
        ["Copy to", "b@example.com"],
        ["Message", "Hello"],
        ["Subject", "Hi"],
        ["Zeta", "1"],
      ],
    },
    {
      input: { Reply_To: "r@x", file_path: "/a", alpha: "a" },
      rows: [
        ["Reply to", "r@x"],
        ["File path", "/a"],
        ["Alpha", "a"],
      ],
    },
    {
      input: { attendees: [{ email: "a@x", optional: true }, "b@x"], options: { page_token: "t", notify: false } },
      rows: [
        ["Guests · 1 · Email", "a@x"],
        ["Guests · 1 · Optional", "Yes"],
        ["Guests · 2", "b@x"],
        ["Options · Notify", "No"],
      ],
    },
    {
      input: { labels: [], extra: {}, note: "", missing: null, maxResults: 5, "page.size": 3 },
      rows: [
        ["Extra", "No details"],
        ["Labels", "No items"],
        ["Max results", "5"],
        ["Missing", "None"],
        ["Note", "Empty text"],
        ["Page size", "3"],
      ],
    },
    { input: { tool: "GOOGLE-CALENDAR_CREATE_EVENT" }, rows: [["App action", "Google calendar create event"]] },
  ])("rows of $input", ({ input, rows }) => {
    expect(toolArguments(input).map((row) => [row.label, row.value])).toEqual(rows);
  });

  it("shows an ISO date-time in the locale's medium date and short time", () => {
    const [row] = toolArguments({ start_datetime: "2026-03-01T10:30:00Z" });
    expect(row!.label).toBe("Starts");
    expect(row!.value).not.toContain("T10:30");
    expect(row!.value).toMatch(/2026/);
  });
});

describe("approval presentation", () => {
  it.each([
    {
      name: "an app action named by the app's tool list",
      tool: "composio_execute",
      input: { tool: "GMAIL_SEND_EMAIL", input: { to: "a@x" } },
      act: action({ app: "gmail", category: "send", scope: { account: "ca-1" } }),
      app: gmail,
      shown: {
        title: "Send email now",
        app: "Gmail",
        account: "work@example.com",
        details: [{ label: "To", value: "a@x" }],
      },
    },
    {
      name: "an app action not in the list, without the app's prefix",
      tool: "composio_execute",
      input: { tool: "gmail_create_draft" },
      act: action({ app: "gmail", scope: { account: "ca-2" } }),
      app: gmail,
      shown: { title: "Create draft", app: "Gmail", details: [] },
    },
    {
      name: "an app action of an unknown app",
      tool: "composio_execute",
      input: { tool: "GOOGLE_SHEETS_ADD_ROW" },
      act: action({ app: "google_sheets" }),
      app: null,
      shown: { title: "Add row", app: "Google sheets" },
    },
    {
      name: "an app action with nothing after the app",
      tool: "composio_execute",
      input: { tool: "GMAIL" },
      act: action({ app: "gmail" }),
      app: null,
      shown: { title: "Use the app" },
    },
    {
      name: "a browser confirmation in the agent's words",
      tool: "browser_confirm",
      input: { summary: "Submit the order", page_host: "shop.example", label: "Buy", url: "https://shop.example/buy" },
      act: action({ category: "pay" }),
      app: null,
      shown: {
        title: "Submit the order",
        titleFromAgent: true,
        site: "shop.example",
        details: [
          { label: "Site", value: "shop.example" },
          { label: "Address", value: "https://shop.example/buy" },
          { label: "Button", value: "Buy" },
        ],
      },
    },
    {
      name: "a browser hand-over",
      tool: "browser_hand_over",
      input: { reason: "Sign in to your bank", page_host: " " },
      act: action(),
      app: null,
      shown: { title: "Sign in to your bank", titleFromAgent: true, details: [] },
    },
    {
      name: "any other tool by its action phrase",
      tool: "bash",
      input: { command: "rm -rf build" },
      act: action(),
      app: null,
      shown: { title: "Run `rm -rf build`", details: [{ label: "Command", value: "rm -rf build" }] },
    },
  ])("$name", ({ tool, input, act, app, shown }) => {
    const presentation = presentApproval(tool, input, act, app);
    expect(presentation).toMatchObject(shown);
    if (!("account" in shown)) expect(presentation.account).toBeUndefined();
    if (!("site" in shown)) expect(presentation.site).toBeUndefined();
  });

  it("names the recipient of a send in the title, and reads arguments that are no JSON as text", () => {
    const send = approval({
      tool_name: "send_chat_message",
      arguments_json: "not json",
      action: action({ category: "send", scope: { recipient: "ana@example.com" } }),
    });
    const shown = summarizeApproval(send);
    expect(shown.title).toMatch(/ to ana@example\.com$/);
    expect(shown.details).toEqual([{ label: "Details", value: "not json" }]);
    const write = { ...send, action: action({ category: "write", scope: { recipient: "ana@example.com" } }) };
    expect(summarizeApproval(write).title).not.toContain("ana@example.com");
  });
});
