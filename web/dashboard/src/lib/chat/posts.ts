/** Live posts and helper results, and where a live message goes in the list. */
import type { PlatformEventOf } from "@lumaro/client";
import { attachmentPart } from "./attachments";
import { isBlank, type ConversationMessage } from "./messages";

type Now = () => string;
const isoNow: Now = () => new Date().toISOString();

export function postMessage(event: PlatformEventOf<"post">, now: Now = isoNow): ConversationMessage {
  return {
    id: event.id,
    role: "assistant",
    metadata: {
      kind: "post",
      runId: event.run_id,
      entryIds: [event.id],
      saved: false,
      origin: { source: event.source, label: event.label },
      at: now(),
    },
    parts: [
      ...(isBlank(event.text) ? [] : [{ type: "text" as const, text: event.text, state: "done" as const }]),
      ...event.attachments.map(attachmentPart),
    ],
  };
}

export const JOB_RESULT_PREFIX = "job-result:";

/** The placeholder of a helper's result while the platform stores it. */
export function jobResultMessage(
  helperRunId: string,
  helperLabel: string | null,
  now: Now = isoNow,
): ConversationMessage {
  return {
    id: `${JOB_RESULT_PREFIX}${helperRunId}`,
    role: "assistant",
    metadata: {
      kind: "job-result",
      helper: helperLabel,
      helperRunId,
      at: now(),
      runId: helperRunId,
      entryIds: [],
      saved: false,
    },
    parts: [],
  };
}

function sharesEntry(a: ConversationMessage, b: ConversationMessage): boolean {
  const ids = new Set(a.metadata?.entryIds ?? []);
  return (b.metadata?.entryIds ?? []).some((id) => ids.has(id));
}

function isSamePost(existing: ConversationMessage, post: ConversationMessage): boolean {
  return (
    existing.metadata?.kind === "post" &&
    existing.metadata.runId === post.metadata?.runId &&
    sharesEntry(existing, post)
  );
}

/** Adds a live message once: a repeated post is dropped, and a run's post takes the place of that run's live reply. */
export function place(
  current: readonly ConversationMessage[],
  message: ConversationMessage,
): readonly ConversationMessage[] {
  if (current.some((existing) => existing.id === message.id)) return current;
  if (message.metadata?.kind === "post" && current.some((existing) => isSamePost(existing, message))) return current;
  const runId = message.metadata?.kind === "post" ? message.metadata.runId : null;
  if (runId !== null) {
    const index = current.findIndex(
      (existing) => existing.id === runId && existing.metadata?.runId === runId && existing.metadata.saved === false,
    );
    if (index !== -1) return current.map((existing, i) => (i === index ? message : existing));
  }
  return [...current, message];
}
