/** Day headings and times of the activity list, in local time. */
import { localization, t } from "@lumaro/localization";
import { capitalFirst } from "../chat/label-subjects";

const DAY_MS = 86_400_000;

function midnight(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

/** Whole days from the local midnight of `from` to that of `to`. */
export function daysBetween(from: Date, to: Date): number {
  return Math.round((midnight(to) - midnight(from)) / DAY_MS);
}

/** "9:05 AM": the hour and two-digit minutes. */
export function timeOfDay(iso: string): string {
  return localization.formatDate(new Date(iso), { hour: "numeric", minute: "2-digit" });
}

/** "Today", "Yesterday", "Monday, March 2", or "March 2, 2025" in another year. */
export function dayHeading(iso: string, now: Date = new Date()): string {
  const date = new Date(iso);
  const ago = daysBetween(date, now);
  if (ago === 0) return t("activity.day.today");
  if (ago === 1) return t("activity.day.yesterday");
  if (date.getFullYear() === now.getFullYear()) {
    return capitalFirst(localization.formatDate(date, { weekday: "long", month: "long", day: "numeric" }));
  }
  return capitalFirst(localization.formatDate(date, { month: "long", day: "numeric", year: "numeric" }));
}

export interface DayGroup<T> {
  readonly heading: string;
  readonly items: readonly T[];
}

/** Consecutive items under one heading, in the given order. */
export function groupByDay<T>(items: readonly T[], timeOf: (item: T) => string, now: Date = new Date()): DayGroup<T>[] {
  const groups: { heading: string; items: T[] }[] = [];
  for (const item of items) {
    const heading = dayHeading(timeOf(item), now);
    const last = groups.at(-1);
    if (last && last.heading === heading) last.items.push(item);
    else groups.push({ heading, items: [item] });
  }
  return groups;
}

/** When a scheduled job runs next: "Today, 9:00 AM", "Tomorrow, …", a weekday within the week, else a date. */
export function upcomingTime(iso: string, now: Date = new Date()): string {
  const date = new Date(iso);
  const ahead = daysBetween(now, date);
  const time = timeOfDay(iso);
  if (ahead <= 0) return t("activity.upNext.today", { time });
  if (ahead === 1) return t("activity.upNext.tomorrow", { time });
  const day =
    ahead < 7
      ? localization.formatDate(date, { weekday: "long" })
      : localization.formatDate(date, { month: "short", day: "numeric" });
  return t("activity.upNext.day", { day, time });
}
