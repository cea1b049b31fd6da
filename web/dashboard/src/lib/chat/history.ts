/** Stored history rows → the conversation's messages. */
import type { HistoryMessage, RunSource } from "@lumaro/client";
import { attachmentPart, inputParts, isEmptyInput } from "./attachments";
import {
  isBlank,
  isToolPart,
  type ConversationMessage,
  type MessagePart,
  type ReplyMetadata,
  type ToolPart,
} from "./messages";

/** Sources whose stored posts are shown. */
const POST_SOURCES: ReadonlySet<RunSource> = new Set(["chat", "task", "trigger", "check_in", "reminder"]);

function idOf(row: HistoryMessage): string {
  return row.entry_id ?? row.id;
}

function entryIdsOf(row: HistoryMessage): string[] {
  return row.entry_id === null ? [] : [row.entry_id];
}

function textPart(text: string): MessagePart {
  return { type: "text", text, state: "done" };
}

function fileParts(row: HistoryMessage): MessagePart[] {
  return (row.attachments ?? []).map(attachmentPart);
}

/** Tool arguments as JSON when they parse, else as their text. */
function parsedArguments(text: unknown): unknown {
  if (typeof text !== "string") return text;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return text;
  }
}

interface StoredToolCall {
  readonly id: string;
  readonly name: string;
  readonly arguments: unknown;
}

function toolCallOf(value: unknown): StoredToolCall | null {
  if (value === null || typeof value !== "object") return null;
  const { id, function: fn } = value as { id?: unknown; function?: { name?: unknown; arguments?: unknown } };
  if (typeof id !== "string" || !fn || typeof fn.name !== "string") return null;
  return { id, name: fn.name, arguments: parsedArguments(fn.arguments) };
}

function customMessage(row: HistoryMessage): ConversationMessage | null {
  const base = { at: row.created_at, runId: row.run_id, entryIds: entryIdsOf(row), saved: true } as const;
  if (row.custom_type === "job-result") {
    return {
      id: idOf(row),
      role: "assistant",
      metadata: { kind: "job-result", helper: isBlank(row.label) ? null : row.label, ...base },
      parts: isBlank(row.content) ? [] : [textPart(row.content)],
    };
  }
  if (row.custom_type !== "post" || row.source === null || !POST_SOURCES.has(row.source)) return null;
  const files = fileParts(row);
  if (isBlank(row.content) && files.length === 0) return null;
  return {
    id: idOf(row),
    role: "assistant",
    metadata: { kind: "post", origin: { source: row.source, label: row.label }, ...base },
    parts: [...(isBlank(row.content) ? [] : [textPart(row.content)]), ...files],
  };
}

function userMessage(row: HistoryMessage): ConversationMessage | null {
  const input = { text: row.content, attachments: row.attachments ?? [] };
  if (isEmptyInput(input)) return null;
  return {
    id: row.id,
    role: "user",
    metadata: {
      kind: "user",
      at: row.created_at,
      runId: row.run_id,
      entryIds: entryIdsOf(row),
      saved: true,
      ...(row.request_id === null ? {} : { requestId: row.request_id }),
    },
    parts: inputParts(input),
  };
}

function newReply(row: HistoryMessage): ConversationMessage {
  return {
    id: idOf(row),
    role: "assistant",
    metadata: { kind: "reply", runId: row.run_id ?? "", entryIds: [], saved: true, at: row.created_at },
    parts: [],
  };
}

function addEntry(message: ConversationMessage, row: HistoryMessage): void {
  if (row.entry_id === null || !message.metadata) return;
  message.metadata = { ...message.metadata, entryIds: [...message.metadata.entryIds, row.entry_id] };
}

function addAssistantRow(reply: ConversationMessage, row: HistoryMessage): void {
  addEntry(reply, row);
  if (!isBlank(row.content)) reply.parts.push(textPart(row.content));
  for (const call of (row.tool_calls ?? []).map(toolCallOf)) {
    if (!call) continue;
    reply.parts.push({
      type: "dynamic-tool",
      toolCallId: call.id,
      toolName: call.name,
      state: "input-available",
      input: call.arguments,
    });
  }
  reply.parts.push(...fileParts(row));
}

function toolResultPart(part: ToolPart, row: HistoryMessage): ToolPart {
  const head = {
    type: "dynamic-tool",
    toolCallId: part.toolCallId,
    toolName: part.toolName,
    input: part.input,
  } as const;
  if (row.is_error !== true) return { ...head, state: "output-available", output: row.content };
  const toolMetadata = row.error_code ? { toolMetadata: { errorCode: row.error_code, app: row.app ?? "" } } : {};
  return { ...head, state: "output-error", errorText: row.content, ...toolMetadata };
}

function addToolResult(messages: ConversationMessage[], row: HistoryMessage): void {
  for (let i = messages.length - 1; i >= 0; i -= 1) {
    const owner = messages[i]!;
    if ((owner.metadata?.runId ?? "") !== (row.run_id ?? "")) continue;
    const index = owner.parts.findIndex((part) => isToolPart(part) && part.toolCallId === row.tool_call_id);
    if (index === -1) continue;
    addEntry(owner, row);
    if (owner.metadata?.kind === "reply") {
      const outcomes = { ...owner.metadata.toolOutcomes, [row.tool_call_id!]: row.is_error };
      owner.metadata = { ...owner.metadata, toolOutcomes: outcomes } satisfies ReplyMetadata;
    }
    owner.parts[index] = toolResultPart(owner.parts[index] as ToolPart, row);
    owner.parts.push(...fileParts(row));
    return;
  }
}

export function historyToMessages(rows: readonly HistoryMessage[]): ConversationMessage[] {
  const messages: ConversationMessage[] = [];
  let reply: ConversationMessage | null = null;
  for (const row of rows) {
    switch (row.role) {
      case "custom": {
        reply = null;
        const message = customMessage(row);
        if (message) messages.push(message);
        break;
      }
      case "user": {
        reply = null;
        const message = userMessage(row);
        if (message) messages.push(message);
        break;
      }
      case "assistant":
        if (!reply || reply.metadata?.runId !== (row.run_id ?? "")) {
          reply = newReply(row);
          messages.push(reply);
        }
        addAssistantRow(reply, row);
        break;
      case "toolResult":
        addToolResult(messages, row);
        break;
    }
  }
  return messages;
}
