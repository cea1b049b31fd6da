/** Small builders of messages and parts for the conversation's tests. */
import type { ConversationMessage, MessageMetadata, ToolPart } from "./messages";

type Extra = Partial<Record<"input" | "output" | "errorText" | "approval" | "toolMetadata", unknown>>;

export function toolPart(toolCallId: string, toolName: string, state: ToolPart["state"], extra: Extra = {}): ToolPart {
  return { type: "dynamic-tool", toolCallId, toolName, state, input: {}, ...extra } as ToolPart;
}

export function reply(id: string, parts: ConversationMessage["parts"], metadata: Partial<MessageMetadata> = {}): ConversationMessage {
  return {
    id,
    role: "assistant",
    metadata: { kind: "reply", runId: id, entryIds: [], saved: false, ...metadata } as MessageMetadata,
    parts,
  };
}
