/** The Library's filters, its layout choice and its grouping by day. */
import type { AgentFile, AgentFilesQuery } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";

export const LIBRARY_TYPES = ["any", "document", "spreadsheet", "presentation", "image", "tool"] as const;
export const LIBRARY_ORIGINS = ["any", "user", "agent"] as const;
export const LIBRARY_DATES = ["any", "week", "month", "year"] as const;
export type LibraryType = (typeof LIBRARY_TYPES)[number];
export type LibraryOrigin = (typeof LIBRARY_ORIGINS)[number];
export type LibraryDate = (typeof LIBRARY_DATES)[number];

export interface LibraryFilters {
  readonly search: string;
  readonly type: LibraryType;
  readonly origin: LibraryOrigin;
  readonly date: LibraryDate;
}

export const NO_FILTERS: LibraryFilters = { search: "", type: "any", origin: "any", date: "any" };
export const MAX_SEARCH_CHARS = 200;
export const LIBRARY_PAGE_SIZE = 50;

const DATE_DAYS: Readonly<Record<Exclude<LibraryDate, "any">, number>> = { week: 7, month: 30, year: 365 };

function localMidnight(time: Date): Date {
  return new Date(time.getFullYear(), time.getMonth(), time.getDate());
}

/** Local midnight of today minus the filter's days, as an ISO date-time; none for "any". */
export function sinceOf(date: LibraryDate, now: Date): string | undefined {
  if (date === "any") return undefined;
  const midnight = localMidnight(now);
  midnight.setDate(midnight.getDate() - DATE_DAYS[date]);
  return midnight.toISOString();
}

export function searchText(search: string): string {
  return search.trim().slice(0, MAX_SEARCH_CHARS);
}

/** The list request's filters: only those that narrow the list are sent. */
export function filesQuery(filters: LibraryFilters, now: Date): AgentFilesQuery {
  const q = searchText(filters.search);
  const since = sinceOf(filters.date, now);
  return {
    ...(q === "" ? {} : { q }),
    ...(filters.type === "any" ? {} : { kind: filters.type }),
    ...(filters.origin === "any" ? {} : { origin: filters.origin }),
    ...(since === undefined ? {} : { since }),
  };
}

export function isFiltered(filters: LibraryFilters): boolean {
  return Object.keys(filesQuery(filters, new Date())).length > 0;
}

export type LibraryLayout = "grid" | "list";
export const LAYOUT_STORAGE_KEY = "library-layout";
export const LAYOUT_CHANGE_EVENT = "library-layout-change";

/** The stored layout; anything but "list" reads as the grid. */
export function readLayout(storage: Pick<Storage, "getItem"> | undefined): LibraryLayout {
  try {
    return storage?.getItem(LAYOUT_STORAGE_KEY) === "list" ? "list" : "grid";
  } catch {
    return "grid";
  }
}

function daysBetween(earlier: Date, later: Date): number {
  return Math.round((localMidnight(later).getTime() - localMidnight(earlier).getTime()) / 86_400_000);
}

/** "Today", "Yesterday", the weekday and date within the year, else the full date. */
export function dayHeading(time: Date, now: Date): string {
  const days = daysBetween(time, now);
  if (days === 0) return t("library.today");
  if (days === 1) return t("library.yesterday");
  const sameYear = time.getFullYear() === now.getFullYear();
  const text = sameYear
    ? localization.formatDate(time, { weekday: "long", month: "long", day: "numeric" })
    : localization.formatDate(time, { month: "long", day: "numeric", year: "numeric" });
  return text.charAt(0).toLocaleUpperCase() + text.slice(1);
}

export interface DayGroup {
  readonly heading: string;
  readonly files: AgentFile[];
}

/** Keeps the given order and starts a new group when the heading changes. */
export function groupByDay(files: readonly AgentFile[], now: Date): DayGroup[] {
  const groups: DayGroup[] = [];
  for (const file of files) {
    const heading = dayHeading(new Date(file.created_at), now);
    const last = groups.at(-1);
    if (last?.heading === heading) last.files.push(file);
    else groups.push({ heading, files: [file] });
  }
  return groups;
}
