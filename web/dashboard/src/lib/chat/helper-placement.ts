/** Where each helper's card goes in the thread: after the message that started it. */
import { isToolPart, type ConversationMessage } from "./messages";
import type { HelperResults } from "./helper-results";

/** A helper of the conversation, as the thread knows it. */
export interface ThreadHelper {
  readonly runId: string;
  readonly helperId: string | null;
  readonly startedAt: string;
  readonly running: boolean;
  /** The latest main run of the chat that started at or before the helper. */
  readonly handoffRunId: string | null;
}

export type ThreadItem =
  | { readonly kind: "message"; readonly message: ConversationMessage }
  | { readonly kind: "helper"; readonly runId: string };

const HANDOFF_TOOLS = new Set(["run_job", "delegate"]);

function handoffParts(message: ConversationMessage) {
  return message.parts.filter(isToolPart).filter((part) => HANDOFF_TOOLS.has(part.toolName));
}

function startedIt(message: ConversationMessage, helperId: string | null): boolean {
  if (helperId === null) return false;
  return handoffParts(message).some(
    (part) =>
      part.state === "output-available" &&
      typeof part.output === "string" &&
      part.output.includes(`(helper id ${helperId})`),
  );
}

function isPreparing(message: ConversationMessage): boolean {
  return handoffParts(message).some((part) => part.state === "input-streaming" || part.state === "input-available");
}

/** The index of the message the helper's card follows; -1 for the top; null for no card at all. */
function anchorOf(helper: ThreadHelper, messages: readonly ConversationMessage[], matched: boolean): number | null {
  const started = messages.findIndex((message) => startedIt(message, helper.helperId));
  if (started !== -1) return started;
  if (!helper.running && !matched) return null;
  const handoff =
    helper.handoffRunId === null
      ? -1
      : messages.findIndex(
          (message) => message.metadata?.runId === helper.handoffRunId && message.role === "assistant",
        );
  if (handoff !== -1) return handoff;
  const preparing = messages.findLastIndex(isPreparing);
  if (preparing !== -1) return preparing;
  return messages.findIndex((message) => message.metadata?.kind !== "job-result");
}

export function placeThreadHelpers(
  messages: readonly ConversationMessage[],
  helpers: readonly ThreadHelper[],
  results: HelperResults,
): ThreadItem[] {
  const matchedRuns = new Set(results.runOf.values());
  const sorted = [...helpers].sort(
    (a, b) => Date.parse(a.startedAt) - Date.parse(b.startedAt) || a.runId.localeCompare(b.runId),
  );
  const after = new Map<number, string[]>();
  const placed = new Set<string>();
  for (const helper of sorted) {
    const anchor = anchorOf(helper, messages, matchedRuns.has(helper.runId));
    if (anchor === null) continue;
    after.set(anchor, [...(after.get(anchor) ?? []), helper.runId]);
    placed.add(helper.runId);
  }
  const cards = (index: number): ThreadItem[] => (after.get(index) ?? []).map((runId) => ({ kind: "helper", runId }));
  const shown = (message: ConversationMessage) => {
    if (results.hidden.has(message.id)) return false;
    const run = results.runOf.get(message.id);
    return !(message.metadata?.kind === "job-result" && run !== undefined && placed.has(run));
  };
  return [
    ...cards(-1),
    ...messages.flatMap((message, i) => [
      ...(shown(message) ? [{ kind: "message" as const, message }] : []),
      ...cards(i),
    ]),
  ];
}
