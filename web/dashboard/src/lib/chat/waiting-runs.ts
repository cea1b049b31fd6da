/** The runs a conversation still waits to see saved, whose records are read until they say so. */
import type { LiveRun } from "./live-runs";
import { isSaved, isToolPart, type ConversationMessage } from "./messages";
import type { ChatRequestState } from "./request-states";
import type { SubmittedInput } from "./submitted-inputs";

const SETTLED_TOOL_STATES: ReadonlySet<string> = new Set(["output-available", "output-error", "output-denied"]);
const THREAD_SOURCES: ReadonlySet<string> = new Set(["chat", "task", "trigger"]);

function waitsForTool(message: ConversationMessage): boolean {
  return message.parts.some((part) => isToolPart(part) && !SETTLED_TOOL_STATES.has(part.state));
}

export interface WaitingRunsInput {
  readonly chatId: string;
  readonly messages: readonly ConversationMessage[];
  readonly liveRuns: readonly LiveRun[];
  readonly submitted: readonly SubmittedInput[];
  readonly requests: readonly ChatRequestState[];
  /** Whether a receipt of the run is known. */
  hasReceipt(runId: string): boolean;
}

/**
 * Unsaved replies with a run, saved ones with a tool still open, every live
 * thread run of the chat and every run assigned to one of this window's
 * messages of the chat: those without a receipt, each once, in that order.
 */
export function waitingRuns({
  chatId,
  messages,
  liveRuns,
  submitted,
  requests,
  hasReceipt,
}: WaitingRunsInput): string[] {
  const runs = new Set<string>();
  for (const message of messages) {
    const runId = message.metadata?.runId;
    if (message.role !== "assistant" || !runId) continue;
    if (!isSaved(message) || waitsForTool(message)) runs.add(runId);
  }
  for (const run of liveRuns) {
    if (run.chatId === chatId && (run.source === null || THREAD_SOURCES.has(run.source))) runs.add(run.runId);
  }
  const mine = new Set(submitted.filter((input) => input.chatId === chatId).map((input) => input.requestId));
  for (const request of requests) {
    if (mine.has(request.request_id) && request.status === "assigned" && request.run_id) runs.add(request.run_id);
  }
  return [...runs].filter((runId) => !hasReceipt(runId));
}
