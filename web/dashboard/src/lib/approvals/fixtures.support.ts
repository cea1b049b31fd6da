/** Test support: approvals and their events as the platform sends them. */
import type { Approval, PermissionAction } from "@lumaro/client";
import type { ApprovalEvent } from "./cache";

export const CREATED = "2026-03-01T10:00:00.000Z";
export const EXPIRES = "2026-03-01T11:00:00.000Z";

export function action(overrides: Partial<PermissionAction> = {}): PermissionAction {
  return { name: "builtin:run_command", category: "write", scope: {}, can_remember: true, ...overrides };
}

export function approval(overrides: Partial<Approval> = {}): Approval {
  return {
    id: "ap-1",
    tool_name: "bash",
    arguments_json: JSON.stringify({ command: "ls -la" }),
    chat_id: "chat-1",
    delivery_chat_id: null,
    tool_call_id: "call-1",
    status: "pending",
    action: action(),
    expires_at: EXPIRES,
    created_at: CREATED,
    resolved_at: null,
    ...overrides,
  };
}

export function pendingEvent(overrides: Partial<Extract<ApprovalEvent, { status: "pending" }>> = {}): ApprovalEvent {
  return {
    type: "approval",
    id: "ap-1",
    chat_id: "chat-1",
    delivery_chat_id: null,
    tool_call_id: "call-1",
    tool_name: "bash",
    status: "pending",
    arguments: { command: "ls -la" },
    action: action(),
    expires_at: EXPIRES,
    ...overrides,
  } as ApprovalEvent;
}
