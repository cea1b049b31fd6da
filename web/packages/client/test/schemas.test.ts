// @vitest-environment node
import { describe, expect, it } from "vitest";
import * as client from "../src/index";
import { WireError, type Schema } from "../src/index";
import { PROOF_43, TS, answers } from "./fixtures";

function expectWireError(run: () => unknown, path: string, expectation: string) {
  let thrown: unknown;
  try {
    run();
  } catch (error) {
    thrown = error;
  }
  expect(thrown).toBeInstanceOf(WireError);
  expect((thrown as WireError).message).toBe(`Invalid platform payload at ${path}: expected ${expectation}`);
  expect((thrown as WireError).path).toBe(path);
}

const validSamples: Array<[string, Schema<unknown>, unknown]> = [
  ["clientConfiguration", client.clientConfiguration, answers.clientConfiguration],
  ["desktopAuthRequest", client.desktopAuthRequest, answers.desktopAuthRequest],
  ["onboardingCatalog", client.onboardingCatalog, answers.onboardingCatalog],
  ["account", client.account, answers.account],
  ["modelList", client.modelList, answers.modelList],
  ["historyPage", client.historyPage, answers.historyPage],
  ["searchResults", client.searchResults, answers.searchResults],
  ["activityDetail", client.activityDetail, answers.activityDetail],
  ["jobPage", client.jobPage, answers.jobPage],
  ["approvalPage", client.approvalPage, answers.approvalPage],
  ["permissionSettings", client.permissionSettings, answers.permissionSettings],
  ["memoryPage", client.memoryPage, answers.memoryPage],
  ["goalPage", client.goalPage, answers.goalPage],
  ["ideasView", client.ideasView, answers.ideasView],
  ["ideaStarted", client.ideaStarted, answers.ideaStarted],
  ["appRevisionPage", client.appRevisionPage, answers.appRevisionPage],
  ["appState", client.appState, answers.appState],
  ["appDetail", client.appDetail, answers.appDetail],
  ["skillPage", client.skillPage, answers.skillPage],
  ["skillDetail", client.skillDetail, answers.skillDetail],
  ["mcpServers", client.mcpServers, answers.mcpServers],
  ["notificationPage", client.notificationPage, answers.notificationPage],
  ["notificationPreferences", client.notificationPreferences, answers.notificationPreferences],
  ["savedSignIns", client.savedSignIns, answers.savedSignIns],
];

describe("valid records", () => {
  it.each(validSamples)("%s passes and comes back equal", (_, schema, sample) => {
    expect(schema(sample)).toEqual(sample);
  });

  it("drops unknown members at every level", () => {
    const sample = { ...answers.generatedApp, extra: 1, current_attachment: { ...answers.attachment, secret: "x" } };
    expect(client.generatedApp(sample)).toEqual(answers.generatedApp);
  });
});

const TOO_LATE = "2026-13-01T00:00:00Z";

const invalidRecords: Array<[string, Schema<unknown>, unknown, string, string]> = [
  // Sign-in
  [
    "auth request id of 44 characters",
    client.desktopAuthRequest,
    { ...answers.desktopAuthRequest, request_id: `${PROOF_43}a` },
    "$.request_id",
    "URL-safe authentication proof",
  ],
  [
    "approved exchange without a token hash",
    client.desktopAuthExchange,
    { status: "approved" },
    "$.token_hash",
    "nonempty string",
  ],
  [
    "exchange with an unknown status",
    client.desktopAuthExchange,
    { status: "done" },
    "$.status",
    "pending | denied | expired | approved",
  ],
  // Account deletion rules
  [
    "deleted without a completion time",
    client.accountDeletionState,
    { status: "deleted", requested_at: TS, completed_at: null, error_code: null },
    "$.completed_at",
    "a completion time only for confirmed deletion",
  ],
  [
    "none with a request time",
    client.accountDeletionState,
    { status: "none", requested_at: TS, completed_at: null, error_code: null },
    "$.requested_at",
    "a request time for an account deletion",
  ],
  [
    "deleting with an error code",
    client.accountDeletionState,
    { status: "deleting", requested_at: TS, completed_at: null, error_code: "x" },
    "$.error_code",
    "an error code only for failed deletion",
  ],
  [
    "deletion with a bad time",
    client.accountDeletionState,
    { status: "deleting", requested_at: TOO_LATE, completed_at: null, error_code: null },
    "$.requested_at",
    "ISO datetime",
  ],
  // Conversation
  [
    "history page of limit 0",
    client.historyPage,
    { ...answers.historyPage, limit: 0 },
    "$.limit",
    "integer between 1 and 1000",
  ],
  [
    "history row with a numeric error code",
    client.historyMessage,
    { ...answers.historyPage.items[0], error_code: 5 },
    "$.error_code",
    "string",
  ],
  [
    "search message of an unknown role",
    client.searchResults,
    {
      ...answers.searchResults,
      messages: [{ id: "m", chat_id: "c", side_chat_id: null, role: "system", snippet: "", created_at: TS }],
    },
    "$.messages[0].role",
    "user | assistant",
  ],
  // Request lookup rules
  [
    "queued request with a run",
    client.requestRead,
    { ...answers.requestRead, run_id: "run-1" },
    "$.run_id",
    "run identity only for an assigned request",
  ],
  [
    "assigned request without a placed input",
    client.requestRead,
    { ...answers.requestRead, status: "assigned", run_id: "run-1" },
    "$.input_entry_id",
    "placed input identity for an assigned request",
  ],
  [
    "queued request with a placed input",
    client.requestRead,
    { ...answers.requestRead, input_entry_id: "e-1" },
    "$.input_entry_id",
    "no placed input identity for a queued or unknown request",
  ],
  [
    "unknown request without a reason",
    client.requestRead,
    { ...answers.requestRead, status: "unknown", source: null },
    "$.reason",
    "unknown_or_expired for an unknown request",
  ],
  [
    "unknown request with a source",
    client.requestRead,
    { ...answers.requestRead, status: "unknown", reason: "unknown_or_expired" },
    "$.source",
    "no request metadata for an unknown request",
  ],
  [
    "known request with a reason",
    client.requestRead,
    { ...answers.requestRead, reason: "unknown_or_expired" },
    "$.reason",
    "known request source with no unknown reason",
  ],
  [
    "known request without a source",
    client.requestRead,
    { ...answers.requestRead, source: null },
    "$.source",
    "known request source with no unknown reason",
  ],
  // Activity, jobs, permissions
  [
    "activity step without arguments",
    client.activityDetail,
    { ...answers.activityDetail, steps: [{ ...answers.activityDetail.steps[0], arguments: undefined }] },
    "$.steps[0].arguments",
    "acyclic JSON value",
  ],
  [
    "job last run of an unknown status",
    client.job,
    { ...answers.job, last_run: { run_id: "r", status: "queued", started_at: TS, ended_at: null } },
    "$.last_run.status",
    "running | done | failed | stopped",
  ],
  [
    "permission defaults that allow",
    client.permissionSettings,
    { ...answers.permissionSettings, defaults: { ...answers.permissionSettings.defaults, effect: "allow" } },
    "$.defaults.effect",
    "ask",
  ],
  [
    "permission category map with a bad category",
    client.permissionSettings,
    {
      ...answers.permissionSettings,
      defaults: { ...answers.permissionSettings.defaults, categories: { "x.y": "wipe" } },
    },
    "$.defaults.categories.x.y",
    "read | write | send | delete | share | pay | unknown",
  ],
  [
    "approval action with a bad category",
    client.approval,
    { ...answers.approval, action: { ...answers.approval.action, category: "wipe" } },
    "$.action.category",
    "read | write | send | delete | share | pay | unknown",
  ],
  // Memories, goals, ideas
  ["memory version 0", client.memory, { ...answers.memory, version: 0 }, "$.version", "integer between 1 and Infinity"],
  [
    "goal suggestion of an unknown category",
    client.goalSuggestion,
    { ...answers.goalSuggestionPage.items[0], category: "fun" },
    "$.category",
    "health | money | learning | relationships | work | home | travel | other",
  ],
  [
    "idea source of an unknown kind",
    client.idea,
    { ...answers.ideasView.items[0], sources: [{ kind: "web", label: "", ref: null }] },
    "$.sources[0].kind",
    "goal | chat | app | memory",
  ],
  // Apps, skills, connectors
  [
    "app state revision above 2^53-1",
    client.appState,
    { ...answers.appState, revision: 2 ** 53 },
    "$.revision",
    `integer between 0 and ${Number.MAX_SAFE_INTEGER}`,
  ],
  [
    "external skill with an install URL",
    client.skill,
    { ...answers.skillPage.data[0], installation: "external" },
    "$.install_url",
    "null for an external skill",
  ],
  [
    "GitHub skill without an install URL",
    client.skill,
    { ...answers.skillPage.data[0], install_url: null },
    "$.install_url",
    "HTTP URL",
  ],
  [
    "connector name with a double underscore",
    client.mcpServer,
    { ...answers.mcpServer, name: "my__tool" },
    "$.name",
    "MCP name with letters, numbers, dashes and single underscores",
  ],
  [
    "connector name starting with a dash",
    client.mcpServer,
    { ...answers.mcpServer, name: "-tool" },
    "$.name",
    "MCP name with letters, numbers, dashes and single underscores",
  ],
  [
    "connector over plain HTTP",
    client.mcpServer,
    { ...answers.mcpServer, url: "http://mcp.example.com" },
    "$.url",
    "HTTPS MCP URL without credentials or fragment",
  ],
  [
    "connector URL with a fragment",
    client.mcpServer,
    { ...answers.mcpServer, url: "https://mcp.example.com/#x" },
    "$.url",
    "HTTPS MCP URL without credentials or fragment",
  ],
  [
    "discovered tool with an array schema",
    client.mcpDiscovery,
    { connected: true, tools: [{ name: "t", description: "", input_schema: [] }], error: null },
    "$.tools[0].input_schema",
    "object",
  ],
  // Notifications
  [
    "quiet hour 24",
    client.notificationPreferences,
    { ...answers.notificationPreferences, quiet_end_hour: 24 },
    "$.quiet_end_hour",
    "integer between 0 and 23",
  ],
  [
    "device of an unknown kind",
    client.notificationDevice,
    { ...answers.notificationDevice, kind: "apns" },
    "$.kind",
    "web | expo",
  ],
];

describe("invalid records", () => {
  it.each(invalidRecords)("%s", (_, schema, value, path, expectation) => {
    expectWireError(() => schema(value), path, expectation);
  });
});

describe("records with special shapes", () => {
  it("keeps a token hash only for an approved exchange", () => {
    expect(client.desktopAuthExchange({ status: "pending", token_hash: "h" })).toEqual({ status: "pending" });
    expect(client.desktopAuthExchange({ status: "approved", token_hash: "h", x: 1 })).toEqual({
      status: "approved",
      token_hash: "h",
    });
  });

  it("drops a null discovery error and a null permission app", () => {
    expect("error" in client.mcpDiscovery(answers.mcpDiscovery)).toBe(false);
    expect(client.mcpDiscovery({ ...answers.mcpDiscovery, error: "boom" }).error).toBe("boom");
    expect("app" in client.permissionAction({ ...answers.approval.action, app: null })).toBe(false);
  });

  it("accepts absent, null and string error codes on history rows", () => {
    const row = answers.historyPage.items[0];
    for (const error_code of [undefined, null, "tool.failed"]) {
      expect(client.historyMessage({ ...row, error_code }).error_code).toBe(error_code);
    }
  });

  it("checks connector request bodies with only the given members", () => {
    expect(client.mcpServerUpdate({ enabled: false })).toEqual({ enabled: false });
    expectWireError(
      () => client.mcpServerCreate({ url: "https://x.example.com" }),
      "$.name",
      "MCP name with letters, numbers, dashes and single underscores",
    );
    expectWireError(
      () => client.mcpServerUpdate({ description: "x".repeat(2001) }),
      "$.description",
      "string of at most 2000 characters",
    );
  });
});

function withoutMember(value: object, name: string): object {
  const copy: Record<string, unknown> = { ...value };
  delete copy[name];
  return copy;
}

describe("agent configuration document", () => {
  it("keeps unknown members at every level", () => {
    const document = {
      ...answers.customerConfig,
      future: { flag: true },
      agent: { ...answers.customerConfig.agent, accent: "blue" },
    };
    expect(client.customerConfig(document)).toEqual(document);
  });

  const invalid: Array<[string, unknown, string, string]> = [
    [
      "a heartbeat of 10 minutes",
      { ...answers.customerConfig, heartbeat: { enabled: true, interval_minutes: 10 } },
      "$.heartbeat.interval_minutes",
      "integer between 15 and 1440",
    ],
    [
      "a user language outside en and es",
      { ...answers.customerConfig, user: { ...answers.customerConfig.user, language: "fr" } },
      "$.user.language",
      "en | es",
    ],
    ["a missing section", withoutMember(answers.customerConfig, "autonomy"), "$.autonomy", "object"],
    [
      "an approval rule with a bad effect",
      {
        ...answers.customerConfig,
        tools: {
          ...answers.customerConfig.tools,
          approvals: { rules: [{ id: "r", action: "a", effect: "maybe", scope: {} }] },
        },
      },
      "$.tools.approvals.rules[0].effect",
      "allow | ask | deny",
    ],
    ["version 0", { ...answers.customerConfig, version: 0 }, "$.version", "integer between 1 and Infinity"],
  ];
  it.each(invalid)("rejects %s", (_, value, path, expectation) => {
    expectWireError(() => client.customerConfig(value), path, expectation);
  });
});
