/** The thread's rows in order: messages with a date line before each new day, and helper cards. */
import type { ThreadItem } from "../../../lib/chat/helper-placement";
import type { ConversationMessage } from "../../../lib/chat/messages";

export type ThreadRow =
  | { readonly kind: "date"; readonly key: string; readonly at: string }
  | {
      readonly kind: "message";
      readonly key: string;
      readonly message: ConversationMessage;
      readonly opensDay: boolean;
    }
  | { readonly kind: "helper"; readonly key: string; readonly runId: string };

function dayOf(at: string | undefined): string | null {
  if (at === undefined) return null;
  const date = new Date(at);
  if (Number.isNaN(date.getTime())) return null;
  return `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
}

export function threadRows(items: readonly ThreadItem[]): ThreadRow[] {
  const rows: ThreadRow[] = [];
  let lastDay: string | null = null;
  for (const item of items) {
    if (item.kind === "helper") {
      rows.push({ kind: "helper", key: `helper:${item.runId}`, runId: item.runId });
      continue;
    }
    const { message } = item;
    const at = message.metadata?.at;
    const day = dayOf(at);
    const opensDay = day !== null && day !== lastDay;
    if (day !== null) lastDay = day;
    if (opensDay) rows.push({ kind: "date", key: `date:${message.id}`, at: at! });
    rows.push({ kind: "message", key: `message:${message.id}`, message, opensDay });
  }
  return rows;
}

/** Whether a row shows the message named by a history row id or entry id. */
export function rowShows(row: ThreadRow, id: string): boolean {
  if (row.kind !== "message") return false;
  return row.message.id === id || (row.message.metadata?.entryIds ?? []).includes(id);
}
