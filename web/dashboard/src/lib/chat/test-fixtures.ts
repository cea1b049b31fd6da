/** Small builders of messages, parts and history rows for the conversation's tests. */
import type { HistoryMessage, JsonValue } from "@lumaro/client";
import type { ConversationMessage, MessageMetadata, ToolPart } from "./messages";

type Extra = Partial<Record<"input" | "output" | "errorText" | "approval" | "toolMetadata", unknown>>;

export function toolPart(toolCallId: string, toolName: string, state: ToolPart["state"], extra: Extra = {}): ToolPart {
  return { type: "dynamic-tool", toolCallId, toolName, state, input: {}, ...extra } as ToolPart;
}

export function reply(
  id: string,
  parts: ConversationMessage["parts"],
  metadata: Partial<MessageMetadata> = {},
): ConversationMessage {
  return {
    id,
    role: "assistant",
    metadata: { kind: "reply", runId: id, entryIds: [], saved: false, ...metadata } as MessageMetadata,
    parts,
  };
}

let rowSequence = 0;

/** A stored history row; its entry id defaults to its id. */
export function row(fields: Partial<HistoryMessage> & Pick<HistoryMessage, "role">): HistoryMessage {
  rowSequence += 1;
  const id = fields.id ?? `row-${rowSequence}`;
  return {
    id,
    entry_id: id,
    run_id: null,
    request_id: null,
    session_id: "s1",
    content: "",
    tool_calls: null,
    tool_call_id: null,
    is_error: null,
    name: null,
    custom_type: null,
    source: null,
    label: null,
    attachments: null,
    created_at: "2026-01-01T00:00:00.000Z",
    ...fields,
  };
}

export function toolCall(id: string, name: string, args: string): JsonValue {
  return { id, type: "function", function: { name, arguments: args } };
}
