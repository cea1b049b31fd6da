/** Times as the conversation shows them. An unreadable time gives an empty text, never an error. */
import { localization, t } from "@lumaro/localization";

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

function dateOf(iso: string): Date | null {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? null : date;
}

function shortDate(date: Date): string {
  return localization.formatDate(date, { month: "short", day: "numeric" });
}

export function formatRelativeTime(iso: string, now: number = Date.now()): string {
  const date = dateOf(iso);
  if (!date) return "";
  const ago = now - date.getTime();
  if (ago < MINUTE) return t("time.justNow");
  const auto = { numeric: "auto" } as const;
  if (ago < HOUR) return localization.formatRelativeTime(-Math.floor(ago / MINUTE), "minute", auto);
  if (ago < DAY) return localization.formatRelativeTime(-Math.floor(ago / HOUR), "hour", auto);
  if (ago < 7 * DAY) return localization.formatRelativeTime(-Math.floor(ago / DAY), "day", auto);
  return shortDate(date);
}

export function formatConversationDate(iso: string): string {
  const date = dateOf(iso);
  if (!date) return "";
  return t("time.dateAndTime", {
    date: shortDate(date),
    time: localization.formatDate(date, { hour: "numeric", minute: "2-digit" }),
  });
}

export function formatElapsed(ms: number): string {
  const total = Math.max(0, Math.floor(ms / 1000));
  const seconds = total % 60;
  const minutes = Math.floor(total / 60) % 60;
  const hours = Math.floor(total / 3600);
  if (total < 60) return t("time.elapsed.seconds", { seconds: total });
  if (total < 3600) return t("time.elapsed.minutes", { minutes, seconds });
  return t("time.elapsed.hours", { hours, minutes });
}
