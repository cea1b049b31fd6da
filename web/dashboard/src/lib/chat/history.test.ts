import { describe, expect, it } from "vitest";
import { historyToMessages } from "./history";
import type { ConversationMessage } from "./messages";
import { row, toolCall } from "./test-fixtures";

const attachment = { id: "a1", filename: "report.pdf", media_type: "application/pdf", size: 2048, title: "Report" };

/** Messages reduced to id, kind, entry ids and part summaries. */
function outline(messages: ConversationMessage[]) {
  return messages.map((message) => ({
    id: message.id,
    kind: message.metadata?.kind,
    entryIds: message.metadata?.entryIds,
    parts: message.parts.map((part) =>
      part.type === "text"
        ? part.text
        : part.type === "file"
          ? `file ${part.filename}`
          : part.type === "dynamic-tool"
            ? `${part.toolName} ${part.state}`
            : part.type,
    ),
  }));
}

describe("history to messages", () => {
  it("groups a run's rows into one reply and gives tool results to their calls", () => {
    const rows = [
      row({ id: "u1", role: "user", content: "Find flights", run_id: "A", request_id: "q1" }),
      row({ id: "a1", role: "assistant", content: "Looking.", run_id: "A" }),
      row({
        id: "a2",
        role: "assistant",
        run_id: "A",
        tool_calls: [toolCall("t1", "web_search", '{"query":"flights"}')],
      }),
      row({ id: "r1", role: "toolResult", run_id: "A", tool_call_id: "t1", content: "3 results", is_error: false }),
      row({ id: "b1", role: "assistant", content: "Done.", run_id: "B" }),
    ];
    const messages = historyToMessages(rows);
    expect(outline(messages)).toEqual([
      { id: "u1", kind: "user", entryIds: ["u1"], parts: ["Find flights"] },
      { id: "a1", kind: "reply", entryIds: ["a1", "a2", "r1"], parts: ["Looking.", "web_search output-available"] },
      { id: "b1", kind: "reply", entryIds: ["b1"], parts: ["Done."] },
    ]);
    expect(messages[0]!.metadata).toMatchObject({ runId: "A", saved: true, requestId: "q1" });
    expect(messages[1]!.metadata).toMatchObject({ toolOutcomes: { t1: false }, saved: true, runId: "A" });
    expect(messages[1]!.parts[1]).toMatchObject({ input: { query: "flights" }, output: "3 results" });
  });

  it.each([
    { source: "chat", shown: true },
    { source: "task", shown: true },
    { source: "trigger", shown: true },
    { source: "check_in", shown: true },
    { source: "reminder", shown: true },
    { source: "job", shown: false },
    { source: null, shown: false },
  ] as const)("a stored post of source $source", ({ source, shown }) => {
    const messages = historyToMessages([
      row({
        id: "p1",
        role: "custom",
        custom_type: "post",
        source,
        label: "Water plants",
        content: "Time to water the plants",
      }),
    ]);
    expect(messages.map((message) => message.metadata)).toEqual(
      shown
        ? [
            {
              kind: "post",
              origin: { source, label: "Water plants" },
              at: "2026-01-01T00:00:00.000Z",
              runId: null,
              entryIds: ["p1"],
              saved: true,
            },
          ]
        : [],
    );
  });

  it.each([
    {
      name: "a blank post",
      rows: [row({ role: "custom", custom_type: "post", source: "task", content: " " })],
      outline: [],
    },
    {
      name: "a post with only a file",
      rows: [row({ id: "p", role: "custom", custom_type: "post", source: "task", attachments: [attachment] })],
      outline: [{ id: "p", kind: "post", entryIds: ["p"], parts: ["file report.pdf"] }],
    },
    { name: "an empty user row", rows: [row({ role: "user", content: "  " })], outline: [] },
    {
      name: "a user row with a file",
      rows: [row({ id: "u", role: "user", content: " See this ", attachments: [attachment] })],
      outline: [{ id: "u", kind: "user", entryIds: ["u"], parts: ["file report.pdf", "See this"] }],
    },
    {
      name: "a job result, blank and labelled",
      rows: [row({ id: "j", role: "custom", custom_type: "job-result", label: " ", run_id: "H" })],
      outline: [{ id: "j", kind: "job-result", entryIds: ["j"], parts: [] }],
    },
    {
      name: "another custom row",
      rows: [row({ role: "custom", custom_type: "compaction", content: "x" })],
      outline: [],
    },
    {
      name: "a tool result without its call",
      rows: [
        row({ id: "a", role: "assistant", run_id: "A", content: "Hi" }),
        row({ role: "toolResult", run_id: "A", tool_call_id: "zz", content: "x" }),
      ],
      outline: [{ id: "a", kind: "reply", entryIds: ["a"], parts: ["Hi"] }],
    },
    {
      name: "a tool result of another run",
      rows: [
        row({ id: "a", role: "assistant", run_id: "A", tool_calls: [toolCall("t1", "read", "{}")] }),
        row({ role: "toolResult", run_id: "B", tool_call_id: "t1", content: "x" }),
      ],
      outline: [{ id: "a", kind: "reply", entryIds: ["a"], parts: ["read input-available"] }],
    },
    {
      name: "a user row between two rows of one run",
      rows: [
        row({ id: "a", role: "assistant", run_id: "A", content: "One" }),
        row({ id: "u", role: "user", run_id: "A", content: "Also this" }),
        row({ id: "b", role: "assistant", run_id: "A", content: "Two" }),
      ],
      outline: [
        { id: "a", kind: "reply", entryIds: ["a"], parts: ["One"] },
        { id: "u", kind: "user", entryIds: ["u"], parts: ["Also this"] },
        { id: "b", kind: "reply", entryIds: ["b"], parts: ["Two"] },
      ],
    },
    {
      name: "a row without an entry id",
      rows: [row({ id: "m", entry_id: null, role: "assistant", run_id: "A", content: "Hi" })],
      outline: [{ id: "m", kind: "reply", entryIds: [], parts: ["Hi"] }],
    },
  ])("$name", ({ rows, outline: expected }) => {
    expect(outline(historyToMessages(rows))).toEqual(expected);
  });

  it("keeps arguments that are not JSON as text, and records failures with their app", () => {
    const messages = historyToMessages([
      row({
        id: "a",
        role: "assistant",
        run_id: "A",
        tool_calls: [toolCall("t1", "bash", "ls -la {"), toolCall("t2", "composio_execute", "{}")],
      }),
      row({ role: "toolResult", run_id: "A", tool_call_id: "t1", content: "[error] nope", is_error: true }),
      row({
        role: "toolResult",
        run_id: "A",
        tool_call_id: "t2",
        content: "Reconnect",
        is_error: true,
        error_code: "app_connection_inactive",
        app: "gmail",
        attachments: [attachment],
      }),
    ]);
    const [reply] = messages;
    expect(reply!.parts).toMatchObject([
      { toolCallId: "t1", state: "output-error", input: "ls -la {", errorText: "[error] nope" },
      { toolCallId: "t2", state: "output-error", toolMetadata: { errorCode: "app_connection_inactive", app: "gmail" } },
      { type: "file", filename: "report.pdf" },
    ]);
    expect(reply!.parts[0]).not.toHaveProperty("toolMetadata");
    expect(reply!.metadata).toMatchObject({ toolOutcomes: { t1: true, t2: true } });
  });

  it("records a result whose error flag is unknown", () => {
    const [reply] = historyToMessages([
      row({ id: "a", role: "assistant", run_id: "A", tool_calls: [toolCall("t1", "read", "{}")] }),
      row({ role: "toolResult", run_id: "A", tool_call_id: "t1", content: "text", is_error: null }),
    ]);
    expect(reply!.metadata).toMatchObject({ toolOutcomes: { t1: null } });
    expect(reply!.parts[0]).toMatchObject({ state: "output-available", output: "text" });
  });
});
