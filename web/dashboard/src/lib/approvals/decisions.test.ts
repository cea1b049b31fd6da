import { ProblemError, type PermissionRule } from "@lumaro/client";
import { describe, expect, it, vi } from "vitest";
import { errorText, sendAnswer, undoStandingAllow, type DecisionApi } from "./decisions";
import { action, approval } from "./fixtures.support";
import { rememberedRule, standingChoices } from "./standing";

const problem = (detail: string) =>
  new ProblemError({ type: "about:blank", title: "Failed", status: 409, detail, instance: "", code: "x" });

/** A platform stub at the API boundary that records the order of calls. */
function stubApi(overrides: Partial<DecisionApi> = {}) {
  const calls: string[] = [];
  const api: DecisionApi = {
    resolveApproval: vi.fn(async (id, decision, remember) => {
      calls.push(`resolve ${id} ${decision} ${remember}`);
      return approval({ id, status: decision === "approve" ? "approved" : "denied" });
    }),
    createPermissionRule: vi.fn(async (input) => {
      calls.push(`create ${input.action} ${input.effect} ${JSON.stringify(input.scope)}`);
      return { id: "rule-9", ...input };
    }),
    deletePermissionRule: vi.fn(async (id) => void calls.push(`delete ${id}`)),
    getPermissions: vi.fn(async () => {
      calls.push("rules");
      return { rules: [], defaults: { effect: "ask", allow_actions: [], allow_categories: [], categories: {} } };
    }),
    ...overrides,
  } as DecisionApi;
  return { api, calls };
}

describe("standing choices", () => {
  it.each([
    { act: action({ can_remember: false, scope: { recipient: "a@x" } }), scopes: [] },
    { act: action({ scope: { recipient: "a@x", hostname: "x.com" } }), scopes: ["recipient"], label: "Only to a@x" },
    { act: action({ scope: { hostname: "x.com", account: "ca-1" } }), scopes: ["hostname"], label: "Only on x.com" },
    { act: action({ scope: { account: "ca-1" } }), scopes: ["account"], label: "For this account" },
    { act: action({ name: "mcp:github:create_issue" }), scopes: ["action", "server"], label: "Every time" },
    { act: action({ name: "mcp::tool" }), scopes: ["action"], label: "Every time" },
  ])("$scopes", ({ act, scopes, label }) => {
    const choices = standingChoices(act);
    expect(choices.map((choice) => choice.scope)).toEqual(scopes);
    if (label) expect(choices[0]!.label).toBe(label);
  });

  it("offers every tool of the MCP server by name", () => {
    expect(standingChoices(action({ name: "mcp:github:create_issue" }))[1]!.label).toBe("Every github tool");
  });
});

describe("sending an answer", () => {
  it.each([
    { answer: { kind: "deny" } as const, call: "resolve ap-1 deny false" },
    { answer: { kind: "allowOnce" } as const, call: "resolve ap-1 approve false" },
    { answer: { kind: "always", scope: "action" } as const, call: "resolve ap-1 approve true" },
    { answer: { kind: "always", scope: "recipient" } as const, call: "resolve ap-1 approve true" },
  ])("$answer.kind $answer.scope resolves once", async ({ answer, call }) => {
    const { api, calls } = stubApi();
    await sendAnswer(api, approval(), answer);
    expect(calls).toEqual([call]);
  });

  it("allows a whole MCP server by saving its rule before approving once", async () => {
    const { api, calls } = stubApi();
    const mcp = approval({ action: action({ name: "mcp:github:create_issue" }) });
    const result = await sendAnswer(api, mcp, { kind: "always", scope: "server" });
    expect(calls).toEqual(["create mcp:github allow {}", "resolve ap-1 approve false"]);
    expect(result.standing).toMatchObject({ kind: "server", server: "github", rule: { id: "rule-9" } });
  });

  it("deletes the server rule again when the approval cannot be resolved, and reports the resolve failure", async () => {
    const failure = problem("This approval was already answered.");
    const { api, calls } = stubApi({
      resolveApproval: vi.fn(async () => {
        calls.push("resolve");
        throw failure;
      }),
      deletePermissionRule: vi.fn(async (id: string) => {
        calls.push(`delete ${id}`);
        throw new Error("offline");
      }),
    });
    const mcp = approval({ action: action({ name: "mcp:github:create_issue" }) });
    await expect(sendAnswer(api, mcp, { kind: "always", scope: "server" })).rejects.toBe(failure);
    expect(calls).toEqual(["create mcp:github allow {}", "resolve", "delete rule-9"]);
  });
});

describe("taking a standing allow back", () => {
  const remembered = approval({ action: action({ name: "builtin:web_fetch", scope: { hostname: "x.com" } }) });
  const rule = (overrides: Partial<PermissionRule>): PermissionRule => ({
    id: "rule-1",
    action: "builtin:web_fetch",
    effect: "allow",
    scope: { hostname: "x.com" },
    ...overrides,
  });

  it("finds only the allow rule with the same action and scope", () => {
    const rules = [
      rule({ id: "other-scope", scope: { hostname: "y.com" } }),
      rule({ id: "asks", effect: "ask" }),
      rule({ id: "wider", scope: {} }),
      rule({ id: "match" }),
    ];
    expect(rememberedRule(rules, remembered.action)?.id).toBe("match");
    expect(rememberedRule(rules.slice(0, 3), remembered.action)).toBeNull();
  });

  it.each([
    { rules: [], text: "Nova already asks before it does this.", calls: ["rules"] },
    { rules: [rule({})], text: "Nova will ask first next time.", calls: ["rules", "delete rule-1"] },
  ])("a remembered rule: $text", async ({ rules, text, calls: expected }) => {
    const { api, calls } = stubApi();
    vi.mocked(api.getPermissions).mockImplementation(async () => {
      calls.push("rules");
      return { rules, defaults: { effect: "ask", allow_actions: [], allow_categories: [], categories: {} } };
    });
    expect(await undoStandingAllow(api, { kind: "remembered", approval: remembered }, "Nova")).toEqual({
      ok: true,
      text,
    });
    expect(calls).toEqual(expected);
  });

  it("points to the permissions page when the server rule cannot be deleted", async () => {
    const { api } = stubApi({ deletePermissionRule: vi.fn(async () => Promise.reject(problem("Rule is locked."))) });
    const standing = { kind: "server", server: "github", rule: rule({ id: "rule-9" }) } as const;
    expect(await undoStandingAllow(api, standing, "Nova")).toEqual({
      ok: false,
      text: "Rule is locked. Undo it in Manage permissions.",
    });
  });
});

describe("the text of a failed answer", () => {
  it.each([
    ["a problem with a detail", problem("This approval was already answered."), "This approval was already answered."],
    ["a problem without one", problem(" "), "Failed"],
    ["a keyed failure", Object.assign(new Error("HTTP 502"), { key: "web.api.requestFailed" }), "Request failed"],
    ["a plain rejection", "shell said no", "shell said no"],
  ])("reads %s", (_case, error, text) => {
    expect(errorText(error)).toBe(text);
  });
});
