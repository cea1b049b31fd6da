/**
 * Replaces the live conversation by its stored form once the platform has
 * saved everything on screen, so that no message jumps, vanishes or shows twice.
 * Whenever it is in doubt it keeps the current list; the next change of
 * history or receipts tries again.
 */
import type { HistoryMessage, PlatformEventOf } from "@lumaro/client";
import { isDeepEqualData } from "ai";
import { entryIdsOf, isSaved, type ConversationMessage } from "./messages";

export type Receipt = Pick<PlatformEventOf<"run_persisted">, "run_id" | "entry_ids">;
export type RequestState = Pick<PlatformEventOf<"request_state">, "run_id" | "input_entry_id">;
export type Receipts = ReadonlyMap<string, Receipt>;
export type RequestStates = ReadonlyMap<string, RequestState>;

type Messages = readonly ConversationMessage[];

/** What the fetched history holds, indexed for the checks below. */
class StoredWindow {
  /** Entry id → the run id of its row. */
  private readonly entries = new Map<string, string | null>();
  private readonly userEntries = new Set<string>();
  private readonly userRequests = new Set<string>();
  private readonly runlessPosts = new Set<string>();
  /** The entry id of the oldest row of the window that has one. */
  readonly oldestEntry: string | null;

  constructor(rows: readonly HistoryMessage[]) {
    for (const row of rows) {
      if (row.entry_id !== null) this.entries.set(row.entry_id, row.run_id);
      if (row.role === "user") {
        if (row.entry_id !== null) this.userEntries.add(row.entry_id);
        if (row.request_id !== null) this.userRequests.add(row.request_id);
      }
      if (row.role === "custom" && row.custom_type === "post" && row.run_id === null && row.entry_id !== null) {
        this.runlessPosts.add(row.entry_id);
      }
    }
    this.oldestEntry = rows.find((row) => row.entry_id !== null)?.entry_id ?? null;
  }

  has(entryId: string): boolean {
    return this.entries.has(entryId);
  }

  hasOfRun(entryId: string, runId: string): boolean {
    return this.entries.get(entryId) === runId;
  }

  hasUserEntry(entryId: string | null | undefined): boolean {
    return entryId != null && this.userEntries.has(entryId);
  }

  hasUserRequest(requestId: string | undefined): boolean {
    return requestId !== undefined && this.userRequests.has(requestId);
  }

  hasRunlessPost(entryId: string): boolean {
    return this.runlessPosts.has(entryId);
  }
}

function isJobResult(message: ConversationMessage): boolean {
  return message.metadata?.kind === "job-result";
}

function requestIdOf(message: ConversationMessage): string | undefined {
  return message.metadata?.kind === "user" ? message.metadata.requestId : undefined;
}

/** A live agent message is complete once every entry its run saved is in the window. */
function isComplete(message: ConversationMessage, stored: StoredWindow, receipts: Receipts): boolean {
  const metadata = message.metadata!;
  if (metadata.runId !== null) {
    const receipt = receipts.get(metadata.runId);
    return receipt !== undefined && receipt.entry_ids.every((id) => stored.hasOfRun(id, metadata.runId!));
  }
  return metadata.kind === "post" && metadata.entryIds.every((id) => stored.hasRunlessPost(id));
}

type Presence = "present" | "absent" | "partial";

/**
 * Whether a saved message is in the window. One whose missing entries all
 * come before the window's oldest row was cut by the window's edge: it counts
 * as absent, since the rest of it is older than anything fetched.
 */
function presenceOf(message: ConversationMessage, stored: StoredWindow, canonicalIds: ReadonlySet<string>): Presence {
  const ids = entryIdsOf(message);
  if (ids.length === 0) return canonicalIds.has(message.id) ? "present" : "absent";
  const firstPresent = ids.findIndex((id) => stored.has(id));
  if (firstPresent === -1) return "absent";
  const restPresent = ids.slice(firstPresent).every((id) => stored.has(id));
  if (firstPresent === 0 && restPresent) return "present";
  return restPresent && ids[firstPresent] === stored.oldestEntry ? "absent" : "partial";
}

/** Whether a message of the new list stands for the given message of the current list. */
function stands(candidate: ConversationMessage, message: ConversationMessage, requests: RequestStates): boolean {
  if (candidate.id === message.id) return true;
  const ids = new Set(entryIdsOf(candidate));
  if (entryIdsOf(message).some((id) => ids.has(id))) return true;
  const requestId = requestIdOf(message);
  if (requestId === undefined) return false;
  const inputEntry = requests.get(requestId)?.input_entry_id;
  return (inputEntry != null && ids.has(inputEntry)) || requestIdOf(candidate) === requestId;
}

function indexIn(list: Messages, message: ConversationMessage, requests: RequestStates): number {
  return list.findIndex((candidate) => stands(candidate, message, requests));
}

/** Where a retained user message goes in the new list: before the next known message, else after the last one. */
function slotOf(current: Messages, at: number, next: Messages, requests: RequestStates): number {
  for (let i = at + 1; i < current.length; i += 1) {
    const index = indexIn(next, current[i]!, requests);
    if (index !== -1) return index;
  }
  for (let i = at - 1; i >= 0; i -= 1) {
    const index = indexIn(next, current[i]!, requests);
    if (index !== -1) return index + 1;
  }
  return next.length;
}

function slotted(
  current: Messages,
  retained: readonly number[],
  next: Messages,
  requests: RequestStates,
): ConversationMessage[] {
  const bySlot = new Map<number, ConversationMessage[]>();
  for (const at of retained) {
    const slot = slotOf(current, at, next, requests);
    bySlot.set(slot, [...(bySlot.get(slot) ?? []), current[at]!]);
  }
  return [...next.flatMap((message, i) => [...(bySlot.get(i) ?? []), message]), ...(bySlot.get(next.length) ?? [])];
}

function isRetainedUser(message: ConversationMessage, stored: StoredWindow, requests: RequestStates): boolean {
  if (message.role !== "user" || isSaved(message)) return false;
  const requestId = requestIdOf(message);
  if (stored.hasUserRequest(requestId)) return false;
  return !(requestId !== undefined && stored.hasUserEntry(requests.get(requestId)?.input_entry_id));
}

export function reconcileHistory(
  current: Messages,
  canonical: Messages,
  rows: readonly HistoryMessage[],
  receipts: Receipts,
  requests: RequestStates,
): Messages {
  if (current.some((message) => !message.metadata)) return current;
  const stored = new StoredWindow(rows);
  const live = current.filter((message) => message.role === "assistant" && !isSaved(message) && !isJobResult(message));
  if (!live.every((message) => isComplete(message, stored, receipts))) return current;

  const canonicalIds = new Set(canonical.map((message) => message.id));
  const saved = current.filter(isSaved);
  const presence = saved.map((message) => presenceOf(message, stored, canonicalIds));
  if (presence.includes("partial")) return current;
  const firstPresent = presence.indexOf("present");
  if (firstPresent !== -1 && presence.slice(firstPresent).includes("absent")) return current;

  const absent = saved.filter((_, i) => presence[i] === "absent");
  const covered = new Set(absent.flatMap(entryIdsOf));
  const fresh = canonical.filter((message) => {
    const ids = entryIdsOf(message);
    return ids.length === 0 || !ids.every((id) => covered.has(id));
  });
  const next = [...absent, ...fresh, ...current.filter((message) => isJobResult(message) && !isSaved(message))];

  const retained = current.flatMap((message, i) => (isRetainedUser(message, stored, requests) ? [i] : []));
  const result = slotted(current, retained, next, requests);
  return result.length === current.length && result.every((message, i) => isDeepEqualData(message, current[i]))
    ? current
    : result;
}

/** Whether a stored user message is already on screen. */
function isVisible(message: ConversationMessage, visible: Messages): boolean {
  const requestId = requestIdOf(message);
  const ids = new Set(entryIdsOf(message));
  return visible.some(
    (shown) =>
      shown.id === message.id ||
      (requestId !== undefined && requestIdOf(shown) === requestId) ||
      entryIdsOf(shown).some((id) => ids.has(id)),
  );
}

/** Stored user messages not yet on screen, each before the first shown message that follows it. */
export function includeHistoryInputs(current: Messages, canonical: Messages, requests: RequestStates): Messages {
  let visible: ConversationMessage[] | null = null;
  canonical.forEach((message, at) => {
    const list = visible ?? current;
    if (message.role !== "user" || isVisible(message, list)) return;
    const requestId = requestIdOf(message);
    const runs = new Set<string>();
    if (message.metadata?.runId) runs.add(message.metadata.runId);
    const requestRun = requestId === undefined ? null : requests.get(requestId)?.run_id;
    if (requestRun) runs.add(requestRun);
    const later = canonical.slice(at + 1);
    const before = list.findIndex(
      (shown) =>
        (shown.role === "assistant" && runs.has(shown.metadata?.runId ?? "")) ||
        later.some(
          (following) =>
            following.id === shown.id || entryIdsOf(following).some((id) => entryIdsOf(shown).includes(id)),
        ),
    );
    const index = before === -1 ? list.length : before;
    visible = [...list.slice(0, index), message, ...list.slice(index)];
  });
  return visible ?? current;
}
