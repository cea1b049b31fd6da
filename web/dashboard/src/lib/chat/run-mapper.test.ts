import type { PlatformEvent } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import type { ConversationMessage } from "./messages";
import { RunChunkMapper } from "./run-mapper";
import { events, fold } from "./test-replay";

const run = { chat_id: "c1", run_id: "r1" };
const start = (source = "chat", label: string | null = null) => ({ type: "run_start", ...run, source, label });
const delta = (segment: string, text: string) => ({ type: "text_delta", ...run, segment_id: segment, delta: text });
const responseEnd = (segment: string, entry: string) => ({
  type: "response_end",
  ...run,
  segment_id: segment,
  entry_id: entry,
});
const toolStart = (call: string, name = "web_search", args: unknown = { query: "x" }) => ({
  type: "tool_start",
  ...run,
  tool_call_id: call,
  name,
  arguments: args,
});
const toolEnd = (call: string, extra: object = {}) => ({
  type: "tool_end",
  ...run,
  tool_call_id: call,
  is_error: false,
  preview: "ok",
  attachments: [],
  ...extra,
});
const approval = (call: string, status: string, id = "ap1") => ({
  type: "approval",
  delivery_chat_id: null,
  id,
  chat_id: "c1",
  tool_call_id: call,
  tool_name: "web_search",
  status,
  ...(status === "pending"
    ? {
        arguments: {},
        action: { name: "web_search", category: "read", scope: {}, can_remember: false },
        expires_at: "2026-01-01T00:00:00Z",
      }
    : {}),
});
const end = (error = "") => ({ type: "run_end", ...run, error });
const attachment = { id: "att 1", filename: "notes.md", media_type: "text/markdown", size: 12, title: null };

/** The reply's parts without step markers, reduced to what tells them apart. */
function shape(message: ConversationMessage | undefined): unknown[] {
  return (message?.parts ?? [])
    .filter((part) => part.type !== "step-start")
    .map((part) => {
      if (part.type === "text") return `text:${part.text}:${part.state}`;
      if (part.type === "file") return `file:${part.url}`;
      if (part.type === "dynamic-tool") {
        const approvalText = part.approval
          ? `:approval ${part.approval.id} ${part.approval.approved ?? "?"} ${part.approval.reason ?? ""}`.trimEnd()
          : "";
        const outcome =
          part.state === "output-error"
            ? `:${part.errorText}`
            : part.state === "output-available"
              ? `:${String(part.output)}`
              : "";
        return `tool:${part.toolCallId}:${part.state}${outcome}${approvalText}`;
      }
      return part.type;
    });
}

async function mapped(
  sequence: object[],
  finish = (_mapper: RunChunkMapper) => [] as ReturnType<RunChunkMapper["close"]>,
) {
  const mapper = new RunChunkMapper(() => "2026-01-01T00:00:00.000Z");
  const chunks = events(sequence).flatMap((event: PlatformEvent) => mapper.map(event));
  chunks.push(...finish(mapper));
  const errors: string[] = [];
  const message = await fold(chunks, errors);
  return { mapper, chunks, message, errors };
}

describe("run mapper", () => {
  it.each([
    {
      name: "two text segments around a tool call",
      sequence: [
        start(),
        delta("s1", "Hel"),
        delta("s1", "lo"),
        toolStart("t1"),
        toolEnd("t1"),
        delta("s2", "Bye"),
        end(),
      ],
      parts: ["text:Hello:done", "tool:t1:output-available:ok", "text:Bye:done"],
    },
    {
      name: "two segments in a row",
      sequence: [start(), delta("s1", "A"), delta("s2", "B"), end()],
      parts: ["text:A:done", "text:B:done"],
    },
    {
      name: "a resumed run continues its text",
      sequence: [start(), delta("s1", "A"), start(), delta("s2", "B"), delta("s3", "C"), end()],
      parts: ["text:AB:done", "text:C:done"],
    },
    {
      name: "a repeated tool start",
      sequence: [start(), toolStart("t1"), toolStart("t1"), toolEnd("t1"), end()],
      parts: ["tool:t1:output-available:ok"],
    },
    {
      name: "a tool end of a call never started",
      sequence: [start(), toolEnd("t9"), end()],
      parts: [],
    },
    {
      name: "an approval before its tool start",
      sequence: [start(), approval("t1", "pending"), toolStart("t1")],
      parts: ["tool:t1:approval-requested:approval ap1 ?"],
    },
    {
      name: "an approval decided before its tool start",
      sequence: [start(), approval("t1", "pending"), approval("t1", "denied"), toolStart("t1")],
      parts: ["tool:t1:input-available"],
    },
    {
      name: "an approval granted",
      sequence: [
        start(),
        toolStart("t1"),
        approval("t1", "pending"),
        approval("t1", "pending"),
        approval("t1", "approved"),
        toolEnd("t1"),
        end(),
      ],
      parts: ["tool:t1:output-available:ok:approval ap1 true"],
    },
    {
      name: "an approval that expired",
      sequence: [
        start(),
        toolStart("t1"),
        approval("t1", "pending"),
        approval("t1", "expired"),
        toolEnd("t1", { is_error: true, preview: null }),
      ],
      parts: ["tool:t1:output-error::approval ap1 false expired"],
    },
    {
      name: "a decision about an approval never requested",
      sequence: [start(), toolStart("t1"), approval("t1", "approved")],
      parts: ["tool:t1:input-available"],
    },
    {
      name: "a failed call and a file",
      sequence: [
        start(),
        toolStart("t1", "bash", "ls"),
        toolEnd("t1", { is_error: true, preview: "[error] no" }),
        toolStart("t2", "write"),
        toolEnd("t2", { attachments: [attachment] }),
        end(),
      ],
      parts: ["tool:t1:output-error:[error] no", "tool:t2:output-available:ok", "file:/api/agents/attachments/att%201"],
    },
  ])("$name", async ({ sequence, parts }) => {
    const { message, errors } = await mapped(sequence);
    expect(shape(message)).toEqual(parts);
    expect(errors).toEqual([]);
  });

  it("carries an app failure's code and app on the tool part", async () => {
    const { message } = await mapped([
      start(),
      toolStart("t1", "composio_execute"),
      toolEnd("t1", { is_error: true, preview: "Reconnect", error_code: "app_connection_inactive", app: null }),
    ]);
    expect(message?.parts.at(-1)).toMatchObject({
      state: "output-error",
      toolMetadata: { errorCode: "app_connection_inactive", app: "" },
    });
  });

  it.each([
    { name: "a clean end", error: "", finish: "stop", errorText: undefined },
    { name: "an interruption", error: "interrupted", finish: "other", errorText: undefined },
    {
      name: "a failure",
      error: "The agent could not finish this task.",
      finish: undefined,
      errorText: "The agent could not finish this task.",
    },
  ])("ends on $name", async ({ error, finish, errorText }) => {
    const { chunks, mapper, message, errors } = await mapped([
      start(),
      delta("s1", "Hi"),
      end(error),
      delta("s1", "late"),
    ]);
    expect(mapper.isFinished).toBe(true);
    expect(chunks.find((chunk) => chunk.type === "finish")).toEqual(
      finish ? { type: "finish", finishReason: finish } : undefined,
    );
    expect(chunks.find((chunk) => chunk.type === "error")).toEqual(
      errorText ? { type: "error", errorText } : undefined,
    );
    expect(errors).toEqual(errorText ? [`Error: ${errorText}`] : []);
    expect(shape(message)).toEqual(["text:Hi:done"]);
  });

  it("closes an open reply when its stream is reset", async () => {
    const { chunks, mapper, message } = await mapped([start(), delta("s1", "Hal")], (m) => m.close());
    expect(chunks.at(-1)).toEqual({ type: "finish", finishReason: "other" });
    expect(shape(message)).toEqual(["text:Hal:done"]);
    expect(mapper.close()).toEqual([]);
  });

  it.each([
    {
      name: "a chat run",
      sequence: [start(), delta("s1", "A"), responseEnd("s1", "e1"), delta("s2", "B"), responseEnd("s2", "e2")],
      metadata: { kind: "reply", runId: "r1", entryIds: ["e1", "e2"], saved: false },
    },
    {
      name: "a run without a start",
      sequence: [delta("s1", "A"), responseEnd("s1", "e1")],
      metadata: { kind: "reply", runId: "r1", entryIds: ["e1"], saved: false },
    },
    {
      name: "a scheduled task",
      sequence: [start("task", "Morning brief"), delta("s1", "A")],
      metadata: {
        kind: "post",
        runId: "r1",
        entryIds: [],
        saved: false,
        origin: { source: "task", label: "Morning brief" },
        at: "2026-01-01T00:00:00.000Z",
      },
    },
    {
      name: "a check-in",
      sequence: [start("check_in", "Hi")],
      metadata: { kind: "reply", runId: "r1", entryIds: [], saved: false },
    },
  ])("opens $name with its metadata", async ({ sequence, metadata }) => {
    const { message } = await mapped(sequence);
    expect(message?.id).toBe("r1");
    expect(message?.metadata).toEqual(metadata);
  });

  it("closes the text its response ended, and only that one", async () => {
    const { chunks } = await mapped([
      start(),
      delta("s1", "A"),
      responseEnd("s0", "e0"),
      delta("s1", "B"),
      responseEnd("s1", "e1"),
    ]);
    expect(
      chunks.filter((chunk) => chunk.type === "text-end" || chunk.type === "text-start").map((chunk) => chunk.type),
    ).toEqual(["text-start", "text-end"]);
  });

  it("yields nothing for posts, request states and status texts", async () => {
    const { chunks } = await mapped([
      { type: "run_status", ...run, text: "Searching" },
      { type: "post", chat_id: "c1", run_id: "r1", id: "p1", source: "task", label: null, text: "x", attachments: [] },
    ]);
    expect(chunks).toEqual([]);
  });
});
