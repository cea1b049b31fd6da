import { describe, expect, it } from "vitest";
import type { ChatStatus } from "ai";
import { agentActivity, deriveAgentState, statusLine, type AgentActivity } from "./agent-state";
import type { ConversationMessage } from "./messages";
import { reply, toolPart } from "./test-fixtures";

const user: ConversationMessage = { id: "u", role: "user", parts: [{ type: "text", text: "hi" }] };
const text = { type: "text", text: "Sure", state: "streaming" } as const;

describe("agent activity of a conversation", () => {
  it.each<{ status: ChatStatus; messages: ConversationMessage[]; activity: AgentActivity }>([
    { status: "submitted", messages: [], activity: "thinking" },
    { status: "ready", messages: [reply("r", [text])], activity: "idle" },
    { status: "error", messages: [], activity: "idle" },
    { status: "streaming", messages: [user], activity: "thinking" },
    { status: "streaming", messages: [user, reply("r", [text, { type: "step-start" }])], activity: "writing" },
    { status: "streaming", messages: [reply("r", [toolPart("a", "read", "input-available")])], activity: "working" },
    {
      status: "streaming",
      messages: [reply("r", [toolPart("a", "read", "output-error", { errorText: "x" })])],
      activity: "thinking",
    },
    {
      status: "streaming",
      messages: [reply("r", [toolPart("a", "bash", "approval-requested", { approval: { id: "p" } }), text])],
      activity: "needs-you",
    },
    { status: "streaming", messages: [reply("r", [{ type: "step-start" }])], activity: "thinking" },
  ])("$status, $activity", ({ status, messages, activity }) => {
    expect(agentActivity(status, messages)).toBe(activity);
  });

  it.each([
    { local: "idle", phases: [], approvalPending: false, paused: false, state: "idle" },
    { local: "idle", phases: [], approvalPending: false, paused: true, state: "paused" },
    { local: "writing", phases: ["thinking"], approvalPending: false, paused: true, state: "writing" },
    { local: "idle", phases: ["thinking", "working"], approvalPending: false, paused: false, state: "working" },
    { local: "writing", phases: ["working"], approvalPending: true, paused: false, state: "needs-you" },
  ] as const)("state from $local, $phases, approval $approvalPending, paused $paused", ({ state, ...input }) => {
    expect(deriveAgentState(input)).toBe(state);
  });

  it.each([
    { args: ["working", null, "Waiting for Gmail", 2], line: { glyph: "⏳", text: "Waiting for Gmail" } },
    { args: ["idle", null, null, 2], line: { glyph: "🤝", text: "2 helpers working" } },
    { args: ["idle", null, null, 1], line: { glyph: "🤝", text: "1 helper working" } },
    { args: ["idle", null, " ", 0], line: { glyph: "☕", text: "Ready" } },
    { args: ["working", null, null, 0], line: { glyph: "⚙️", text: "Working on it…" } },
    {
      args: ["working", { name: "web_search", input: { query: "x" } }, null, 0],
      line: { glyph: "🔎", text: "Searching the web for 'x'…" },
    },
    { args: ["working", { name: "odd_tool", input: null }, null, 0], line: { glyph: "⚙️", text: "Odd tool…" } },
    { args: ["thinking", { name: "read", input: {} }, null, 3], line: { glyph: "💭", text: "Thinking…" } },
    { args: ["paused", null, null, 0], line: { glyph: "😴", text: "Paused" } },
    { args: ["needs-you", null, null, 0], line: { glyph: "✋", text: "Needs your OK" } },
  ] as { args: Parameters<typeof statusLine>; line: object }[])("status line $line.text", ({ args, line }) => {
    expect(statusLine(...args)).toEqual(line);
  });
});
