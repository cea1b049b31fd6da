/** Matches the stored results of helpers to their runs, so that each helper shows once. */
import type { ActivityRun } from "@lumaro/client";
import { isBlank, isSaved, isTextPart, type ConversationMessage } from "./messages";

export interface HelperResults {
  /** Message id → the helper run it stands for. */
  readonly runOf: ReadonlyMap<string, string>;
  /** Live result placeholders whose run a stored result already stands for. */
  readonly hidden: ReadonlySet<string>;
}

/** A stored result ends its run at most this long after the run ended… */
const AFTER_END_MS = 60_000;
/** …and this long before. */
const BEFORE_END_MS = 10 * 60_000;

function textOf(message: ConversationMessage): string {
  return message.parts
    .filter(isTextPart)
    .map((part) => part.text)
    .join("\n");
}

function candidatesFor(
  message: ConversationMessage,
  runs: readonly ActivityRun[],
  claimed: ReadonlySet<string>,
): ActivityRun[] {
  const metadata = message.metadata;
  if (metadata?.kind !== "job-result") return [];
  const at = Date.parse(metadata.at);
  return runs.filter((run) => {
    if (claimed.has(run.run_id) || run.label !== metadata.helper || run.ended_at === null) return false;
    const ended = Date.parse(run.ended_at);
    return ended <= at + AFTER_END_MS && ended >= at - BEFORE_END_MS;
  });
}

function bestOf(message: ConversationMessage, candidates: readonly ActivityRun[]): ActivityRun | undefined {
  const text = textOf(message);
  const byOutput = candidates.find((run) => !isBlank(run.output) && text.includes(run.output!.trim()));
  if (byOutput) return byOutput;
  return candidates.reduce<ActivityRun | undefined>(
    (latest, run) => (!latest || Date.parse(run.ended_at!) > Date.parse(latest.ended_at!) ? run : latest),
    undefined,
  );
}

/** `runs`: the most recent finished helper runs of the activity list. */
export function resolveHelperResults(
  messages: readonly ConversationMessage[],
  runs: readonly ActivityRun[],
): HelperResults {
  const finished = runs.filter((run) => run.source === "job" && run.ended_at !== null);
  const claimed = new Set<string>();
  const runOf = new Map<string, string>();
  for (const message of messages) {
    if (message.metadata?.kind !== "job-result" || !isSaved(message)) continue;
    const run = bestOf(message, candidatesFor(message, finished, claimed));
    if (!run) continue;
    claimed.add(run.run_id);
    runOf.set(message.id, run.run_id);
  }
  const hidden = new Set<string>();
  for (const message of messages) {
    const metadata = message.metadata;
    if (metadata?.kind !== "job-result" || isSaved(message) || metadata.helperRunId === undefined) continue;
    if (claimed.has(metadata.helperRunId)) hidden.add(message.id);
    else runOf.set(message.id, metadata.helperRunId);
  }
  return { runOf, hidden };
}
