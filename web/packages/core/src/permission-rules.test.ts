import { describe, expect, it } from "vitest";
import type { PermissionRule } from "@lumaro/client";
import {
  actionChange,
  actionLabel,
  defaultPermissionEffect,
  mcpToolLabel,
  overlappingBlock,
  permissionOutcome,
  samePermissionScope,
  validatePermissionRule,
  type PermissionDefaults,
} from "./permission-rules";
import { appPermissionGroups, ruleApp, ruleTitle, sourceForAction } from "./app-permissions";

const defaults: PermissionDefaults = {
  effect: "ask",
  allow_actions: ["builtin:web_search"],
  allow_categories: ["read"],
  categories: { "builtin:web_fetch": "read", "composio:GMAIL_SEND_EMAIL": "send" },
};

describe("the effect when no rule is saved", () => {
  it.each([
    { action: "builtin:bash", category: undefined, known: undefined, effect: "ask" },
    { action: "builtin:web_search", category: undefined, known: undefined, effect: "ask" },
    { action: "builtin:bash", category: undefined, known: defaults, effect: "ask" },
    { action: "builtin:web_search", category: undefined, known: defaults, effect: "allow" },
    { action: "builtin:web_fetch", category: undefined, known: defaults, effect: "allow" },
    { action: "builtin:web_fetch", category: "write", known: defaults, effect: "ask" },
    { action: "app:gmail:read", category: "read", known: defaults, effect: "allow" },
    { action: "composio:GMAIL_SEND_EMAIL", category: undefined, known: defaults, effect: "ask" },
  ] as const)(
    "$action with category $category and defaults $known.effect → $effect",
    ({ action, category, known, effect }) => {
      expect(defaultPermissionEffect(action, category, known)).toBe(effect);
    },
  );
});

const rule = (id: string, action: string, effect: PermissionRule["effect"], scope: PermissionRule["scope"] = {}) => ({
  id,
  action,
  effect,
  scope,
});

describe("an action's own rule", () => {
  it("updates the saved unscoped rule and never an exception", () => {
    const rules = [rule("x", "builtin:bash", "deny", { hostname: "a.com" }), rule("own", "builtin:bash", "allow")];
    expect(actionChange(rules, "builtin:bash", "deny")).toEqual({
      id: "own",
      action: "builtin:bash",
      effect: "deny",
      scope: {},
    });
    expect(actionChange(rules.slice(0, 1), "builtin:bash", "allow")).toEqual({
      action: "builtin:bash",
      effect: "allow",
      scope: {},
    });
  });
});

describe("rule validation", () => {
  const long = (length: number) => "a".repeat(length);
  it.each([
    { name: "a built-in action", action: "builtin:bash", scope: {}, errors: {} },
    { name: "an app tool in capitals", action: "composio:GMAIL_SEND_EMAIL", scope: {}, errors: {} },
    { name: "one MCP tool", action: "mcp:files.v2:read-file", scope: {}, errors: {} },
    {
      name: "an app tool in lower case",
      action: "composio:gmail_send",
      scope: {},
      errors: { action: "Choose an action or enter its complete identifier." },
    },
    {
      name: "an unknown family",
      action: "app:gmail",
      scope: {},
      errors: { action: "Choose an action or enter its complete identifier." },
    },
    {
      name: "an action too long",
      action: `builtin:${long(293)}`,
      scope: {},
      errors: { action: "Choose an action or enter its complete identifier." },
    },
    { name: "a plain host", action: "builtin:web_fetch", scope: { hostname: "docs.example.com" }, errors: {} },
    ...["https://a.com", "a.com/x", "a.com:80", "*.a.com", "a b.com", "me@a.com", `${long(250)}.com`].map(
      (hostname) => ({
        name: `the host ${hostname.slice(0, 20)}`,
        action: "builtin:web_fetch",
        scope: { hostname },
        errors: { hostname: "Enter an exact hostname, such as example.com, without a URL or wildcard." },
      }),
    ),
    {
      name: "a host that is no URL",
      action: "builtin:web_fetch",
      scope: { hostname: "a..b%" },
      errors: { hostname: "Enter a valid website hostname." },
    },
    { name: "one address", action: "composio:GMAIL_SEND_EMAIL", scope: { recipient: "ana@example.com" }, errors: {} },
    {
      name: "two addresses",
      action: "composio:GMAIL_SEND_EMAIL",
      scope: { recipient: "a@x.com,b@x.com" },
      errors: { recipient: "Enter one exact email address." },
    },
    {
      name: "no domain",
      action: "composio:GMAIL_SEND_EMAIL",
      scope: { recipient: "ana@" },
      errors: { recipient: "Enter one exact email address." },
    },
    {
      name: "a wildcard account",
      action: "composio:GMAIL_SEND_EMAIL",
      scope: { account: "ca_*" },
      errors: { account: "Choose an exact connected account." },
    },
    {
      name: "an account too long",
      action: "composio:GMAIL_SEND_EMAIL",
      scope: { account: long(201) },
      errors: { account: "Choose an exact connected account." },
    },
  ])("$name", ({ action, scope, errors }) => {
    expect(validatePermissionRule({ action, scope })).toEqual(errors);
  });
});

describe("scope comparison", () => {
  it.each([
    { left: { hostname: "Example.COM." }, right: { hostname: "example.com" }, same: true },
    { left: { hostname: "example.com" }, right: { hostname: "www.example.com" }, same: false },
    { left: { recipient: "ana@Example.com" }, right: { recipient: "ana@example.com" }, same: true },
    { left: { recipient: "Ana@example.com" }, right: { recipient: "ana@example.com" }, same: false },
    { left: { account: "ca_1" }, right: { account: "ca_1" }, same: true },
    { left: { hostname: "a.com" }, right: {}, same: false },
    { left: {}, right: {}, same: true },
  ])("$left and $right: $same", ({ left, right, same }) => {
    expect(samePermissionScope(left, right)).toBe(same);
  });
});

describe("the warning when a saved Never wins", () => {
  const saved = [
    rule("never", "builtin:web_fetch", "deny"),
    rule("mail", "composio:GMAIL_SEND_EMAIL", "deny", { recipient: "boss@corp.com" }),
  ];
  it.each([
    {
      name: "allow on one site under a Never for every site",
      candidate: rule("", "builtin:web_fetch", "allow", { hostname: "a.com" }),
      warns: true,
    },
    {
      name: "a Never exception",
      candidate: rule("", "builtin:web_fetch", "deny", { hostname: "a.com" }),
      warns: false,
    },
    { name: "another action", candidate: rule("", "builtin:bash", "allow"), warns: false },
    {
      name: "the rule being edited",
      candidate: rule("", "builtin:web_fetch", "allow"),
      editing: "never",
      warns: false,
    },
    {
      name: "the same recipient, domain in capitals",
      candidate: rule("", "composio:GMAIL_SEND_EMAIL", "ask", { recipient: "boss@CORP.com" }),
      warns: true,
    },
    {
      name: "another recipient",
      candidate: rule("", "composio:GMAIL_SEND_EMAIL", "allow", { recipient: "ana@corp.com" }),
      warns: false,
    },
    { name: "every recipient", candidate: rule("", "composio:GMAIL_SEND_EMAIL", "allow"), warns: true },
  ])("$name: $warns", ({ candidate, editing, warns }) => {
    expect(overlappingBlock(candidate, saved, editing)).toBe(warns);
  });
});

describe("the outcome sentence", () => {
  it.each([
    { effect: "allow", scope: {}, text: "Run commands: allow without asking, every time." },
    { effect: "deny", scope: {}, text: "Run commands: never run, every time." },
    { effect: "ask", scope: { hostname: "a.com" }, text: "Run commands: ask for approval on a.com." },
    {
      effect: "allow",
      scope: { recipient: "a@b.co", account: "ca_1" },
      text: "Run commands: allow without asking to a@b.co and with the selected account.",
    },
    { effect: "allow", scope: { hostname: "" }, text: "Run commands: allow without asking Every use of this action." },
  ] as const)("$effect $scope", ({ effect, scope, text }) => {
    expect(permissionOutcome({ effect, scope }, "Run commands")).toBe(text);
  });
});

describe("action labels", () => {
  it.each([
    { tool: { slug: "GMAIL_SEND_EMAIL", name: "Send email" }, kit: "gmail", label: "Send email" },
    { tool: { slug: "GMAIL__LIST--THREADS", name: "x" }, kit: "gmail", label: "List threads" },
    { tool: { slug: "SLACK_POST", name: "Post  a   Message" }, kit: "gmail", label: "Post a message" },
    { tool: { slug: "GMAIL_", name: "Fallback" }, kit: "gmail", label: "Fallback" },
  ])("$tool.slug in $kit → $label", ({ tool, kit, label }) => {
    expect(actionLabel(tool, kit)).toBe(label);
  });
  it("splits a custom server's camel-case and dotted tool names", () => {
    expect(mcpToolLabel("listOpenIssues", "tracker")).toBe("List open issues");
    expect(mcpToolLabel("files.read2Text", "drive")).toBe("Files read2 text");
  });
});

describe("rules of apps and servers", () => {
  const apps = [
    { slug: "google", name: "Google" },
    { slug: "googledrive", name: "Google Drive" },
    { slug: "gmail", name: "Gmail" },
  ];
  it.each([
    { action: "composio:GOOGLEDRIVE_LIST", app: "googledrive" },
    { action: "composio:GOOGLE_LIST", app: "google" },
    { action: "app:gmail:send", app: "gmail" },
    { action: "app:slack", app: undefined },
    { action: "builtin:bash", app: undefined },
  ])("$action belongs to $app", ({ action, app }) => {
    expect(ruleApp(action, apps)?.slug).toBe(app);
  });
  it.each([
    { action: "mcp:tracker", title: "tracker: every tool" },
    { action: "mcp:tracker:close_issue", title: "tracker: close_issue" },
    { action: "app:gmail", title: "Gmail: everything" },
    { action: "app:gmail:send", title: "Gmail: send" },
    { action: "app:slack:delete", title: "slack: delete" },
    { action: "builtin:browser_open", title: "Browser open" },
  ])("$action is titled $title", ({ action, title }) => {
    expect(ruleTitle({ action }, apps)).toBe(title);
  });
  it.each([
    { action: "", source: "builtin" },
    { action: "builtin:bash", source: "builtin" },
    { action: "composio:GOOGLEDRIVE_LIST", source: "composio:googledrive" },
    { action: "composio:NOTION_SEARCH", source: "custom" },
    { action: "mcp:tracker:close", source: "mcp:tracker" },
    { action: "mcp:other:close", source: "custom" },
  ])("$action comes from $source", ({ action, source }) => {
    expect(sourceForAction(action, apps, [{ name: "tracker" }])).toBe(source);
  });
  it("groups an app's tools by category in group order", () => {
    const tools = [{ category: "pay" }, { category: "unknown" }, { category: "read" }, { category: "send" }] as const;
    expect(appPermissionGroups(tools)).toEqual(["read", "send", "pay"]);
  });
});
