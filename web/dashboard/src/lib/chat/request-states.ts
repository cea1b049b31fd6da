/** The delivery state of messages the user sent, and the rules a new state must meet against a stored one. */
import type { RunSource } from "@lumaro/client";
import { chatError } from "./chat-errors";

export type RequestStatus = "queued" | "assigned" | "unanswered" | "unknown";

export interface ChatRequestState {
  readonly request_id: string;
  readonly chat_id: string;
  readonly run_id: string | null;
  readonly input_entry_id: string | null;
  readonly source: RunSource | null;
  readonly label: string | null;
  readonly error: string | null;
  readonly status: RequestStatus;
  readonly reason: "unknown_or_expired" | null;
}

const REQUEST_ID = /^\d+-\d+$/;
const FINAL: ReadonlySet<string> = new Set(["assigned", "unanswered"]);

function present(value: string | null | undefined): boolean {
  return typeof value === "string" && value !== "";
}

/** Throws when a request state's identity does not fit its status. */
export function assertRequestIdentity(request: ChatRequestState): void {
  if (!REQUEST_ID.test(request.request_id) || !present(request.chat_id))
    throw chatError("web.chat.error.invalidIdentity");
  const run = present(request.run_id);
  const input = present(request.input_entry_id);
  switch (request.status) {
    case "assigned":
      if (!run || !input) throw chatError("web.chat.error.missingSavedIdentity");
      break;
    case "queued":
      if (run || input) throw chatError("web.chat.error.queuedAssignment");
      break;
    case "unanswered":
      if (run) throw chatError("web.chat.error.unansweredAssignment");
      break;
    case "unknown":
      if (run || input) throw chatError("web.chat.error.invalidLookup");
      if (request.reason !== "unknown_or_expired") throw chatError("web.chat.error.invalidReason");
      return;
    default:
      throw chatError("web.chat.error.invalidState");
  }
  if (request.reason !== null) throw chatError("web.chat.error.invalidReason");
}

function conflicts(a: string | null, b: string | null): boolean {
  return a !== null && b !== null && a !== b;
}

/**
 * Whether a new state replaces the stored one: false when it adds nothing;
 * throws when the two cannot describe the same request.
 */
export function replacesRequest(stored: ChatRequestState | undefined, next: ChatRequestState): boolean {
  assertRequestIdentity(next);
  if (stored === undefined) return true;
  if (stored.chat_id !== next.chat_id) throw chatError("web.chat.error.requestElsewhere");
  if (conflicts(stored.run_id, next.run_id)) throw chatError("web.chat.error.conflictingReplies");
  if (conflicts(stored.input_entry_id, next.input_entry_id)) throw chatError("web.chat.error.conflictingMessages");
  if (FINAL.has(stored.status)) {
    if (next.status === "queued" || next.status === "unknown" || next.status === stored.status) return false;
    throw chatError("web.chat.error.conflictingOutcomes");
  }
  return !(stored.status === next.status && stored.error === next.error && stored.reason === next.reason);
}
