/** Metadata of the messages built from live events. */
import type { PlatformEventOf, RunSource } from "@lumaro/client";
import type { PostMetadata, ReplyMetadata } from "./messages";

/** Runs that post into the conversation rather than reply in it. */
const POSTING_SOURCES: ReadonlySet<RunSource> = new Set(["task", "trigger"]);

export function replyMetadata(runId: string): ReplyMetadata {
  return { kind: "reply", runId, entryIds: [], saved: false };
}

/** The metadata a live run's message opens with: a post for scheduled tasks and app triggers, else a reply. */
export function runStartMetadata(
  event: Pick<PlatformEventOf<"run_start">, "run_id" | "source" | "label">,
  now: () => string = () => new Date().toISOString(),
): ReplyMetadata | PostMetadata {
  if (!POSTING_SOURCES.has(event.source)) return replyMetadata(event.run_id);
  return {
    kind: "post",
    runId: event.run_id,
    entryIds: [],
    saved: false,
    origin: { source: event.source, label: event.label },
    at: now(),
  };
}
