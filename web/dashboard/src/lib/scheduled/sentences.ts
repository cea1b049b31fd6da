/** Schedules in words, in the current locale. */
import { localization, t, type MessageKey } from "@lumaro/localization";
import { MONDAY_TO_FRIDAY, parseCron, type CronFields } from "./cron";
import { localFields } from "./local-fields";
import { nextRun } from "./next-run";
import { deviceTimeZone, wallTime } from "./zones";

/** The clock and zone the sentences are read in; tests fix both. */
export interface Clock {
  readonly now?: number;
  readonly zone?: string;
}

const HOURLY = "0 * * * *";

function fixedDay(offset: number, hour = 0, minute = 0): number {
  return Date.UTC(2024, 0, 7 + offset, hour, minute);
}

export function weekdayName(day: number, width: "long" | "short" | "narrow"): string {
  // 2024-01-07 is a Sunday, day 0.
  return localization.formatDate(fixedDay(day), { weekday: width, timeZone: "UTC" });
}

function ordinal(day: number): string {
  const category = new Intl.PluralRules(localization.tag, { type: "ordinal" }).select(day);
  const key: MessageKey =
    category === "one" || category === "two" || category === "few"
      ? `schedule.ordinal.${category}`
      : "schedule.ordinal.other";
  return t(key, { day });
}

function at(hour: number, time: string): string {
  return t(hour === 1 ? "schedule.atTimeOne" : "schedule.atTime", { time });
}

/** "at 7:30 AM" for a cron's hour and minute. */
function atClock(hour: number, minute: number): string {
  return at(
    hour,
    localization.formatDate(fixedDay(3, hour, minute), { hour: "numeric", minute: "2-digit", timeZone: "UTC" }),
  );
}

/** "at …" for an instant on the zone's clock. */
function atInstant(instant: number, zone: string): string {
  const time = localization.formatDate(instant, { hour: "numeric", minute: "2-digit", timeZone: zone });
  return at(wallTime(instant, zone).hour, time);
}

function isWeekdays(days: readonly number[]): boolean {
  return days.join(",") === MONDAY_TO_FRIDAY.join(",");
}

function dayList(days: readonly number[]): string {
  return localization.formatList(days.map((day) => weekdayName(day, "short")));
}

function cadence(fields: CronFields): string {
  const days = fields.weekdays;
  if (fields.dayOfMonth !== null) return t("schedule.cadence.monthly", { day: ordinal(fields.dayOfMonth) });
  if (days.length === 0 || days.length === 7) return t("schedule.cadence.daily");
  if (isWeekdays(days)) return t("schedule.cadence.weekdays");
  if (days.length === 1) return t("schedule.cadence.weekly", { weekday: weekdayName(days[0]!, "long") });
  return dayList(days);
}

function then(fields: CronFields): string {
  const days = fields.weekdays;
  if (fields.dayOfMonth !== null) return t("schedule.then.monthly", { day: ordinal(fields.dayOfMonth) });
  if (days.length === 0 || days.length === 7) return t("schedule.then.daily");
  if (isWeekdays(days)) return t("schedule.then.weekdays");
  if (days.length === 1) return t("schedule.then.weekly", { weekday: weekdayName(days[0]!, "long") });
  return t("schedule.then.days", { days: dayList(days) });
}

/**
 * A job's schedule as a sentence. A schedule kept in "UTC" is read on the
 * device's clock at its next run (or now), so the day and time are those the
 * user sees it run on; one that cannot be read so is a custom schedule.
 */
export function humanizeSchedule(cron: string, next: string | null, timeZone: string, clock: Clock = {}): string {
  const zone = clock.zone ?? deviceTimeZone();
  if (cron.trim() === "") {
    if (next === null) return t("schedule.oneTime");
    const instant = Date.parse(next);
    const date = localization.formatDate(instant, { month: "short", day: "numeric", timeZone: zone });
    return t("schedule.once", { date, at: atInstant(instant, zone) });
  }
  if (cron.trim().split(/\s+/).join(" ") === HOURLY) return t("schedule.cadence.hourly");
  const stored = parseCron(cron);
  const reference = next === null ? (clock.now ?? Date.now()) : Date.parse(next);
  const fields = stored !== null && timeZone === "UTC" ? localFields(stored, reference, zone) : stored;
  if (fields === null) return t("schedule.custom");
  return t("schedule.cadenceAt", { cadence: cadence(fields), at: atClock(fields.hour, fields.minute) });
}

/** "Wed, Jan 10 at 9:00 AM" on the zone's clock. */
function runDate(instant: number, zone: string): string {
  const date = localization.formatDate(instant, { weekday: "short", day: "numeric", month: "short", timeZone: zone });
  return t("schedule.runDate", { date, at: atInstant(instant, zone) });
}

/** What the form's schedule will do next, or null when it names no run. */
export function schedulePreview(cron: string, oneTime: number | null = null, clock: Clock = {}): string | null {
  const zone = clock.zone ?? deviceTimeZone();
  if (cron.trim() === "") return oneTime === null ? null : t("schedule.next", { date: runDate(oneTime, zone) });
  const fields = parseCron(cron);
  const next = fields === null ? null : nextRun(cron, clock.now ?? Date.now(), zone);
  if (fields === null || next === null) return null;
  return t("schedule.nextThen", { date: runDate(next, zone), then: then(fields) });
}
