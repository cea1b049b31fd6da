/**
 * The small part of the five-field cron format that the schedule form writes
 * and reads: one minute, one hour, a day of month or "*", month "*", and a day
 * of week that is "*" or a list of days and ranges (7 is Sunday, as 0 is).
 * Everything else is a custom schedule that the form keeps as it is.
 */

export type Frequency = "daily" | "weekly" | "monthly" | "custom";

/** The form's value for a repeating schedule; day 0 is Sunday. */
export interface RepeatChoice {
  readonly frequency: Frequency;
  readonly time: string;
  readonly weekday: number;
  readonly dayOfMonth: number;
  readonly weekdays: readonly number[];
}

export const MONDAY_TO_FRIDAY: readonly number[] = [1, 2, 3, 4, 5];

export const DEFAULT_REPEAT: RepeatChoice = {
  frequency: "daily",
  time: "09:00",
  weekday: 1,
  dayOfMonth: 1,
  weekdays: MONDAY_TO_FRIDAY,
};

/** A readable schedule: `weekdays` is sorted and distinct, empty for every day. */
export interface CronFields {
  readonly minute: number;
  readonly hour: number;
  readonly dayOfMonth: number | null;
  readonly weekdays: readonly number[];
}

const NUMBER = /^\d{1,2}$/;

function bounded(text: string, low: number, high: number): number | null {
  if (!NUMBER.test(text)) return null;
  const value = Number(text);
  return value >= low && value <= high ? value : null;
}

function readWeekdays(text: string): number[] | null {
  if (text === "*") return [];
  const days = new Set<number>();
  for (const part of text.split(",")) {
    const range = /^(\d)(?:-(\d))?$/.exec(part);
    if (!range) return null;
    const from = Number(range[1]);
    const to = range[2] === undefined ? from : Number(range[2]);
    if (from > to || to > 7) return null;
    for (let day = from; day <= to; day += 1) days.add(day % 7);
  }
  return sortedDays(days);
}

export function sortedDays(days: Iterable<number>): number[] {
  return [...new Set(days)].sort((a, b) => a - b);
}

/** The fields of a cron in the readable subset, or null. */
export function parseCron(cron: string): CronFields | null {
  const fields = cron.trim().split(/\s+/);
  if (fields.length !== 5) return null;
  const [minuteText, hourText, dayText, monthText, weekText] = fields as [string, string, string, string, string];
  const minute = bounded(minuteText, 0, 59);
  const hour = bounded(hourText, 0, 23);
  if (minute === null || hour === null || monthText !== "*") return null;
  const dayOfMonth = dayText === "*" ? null : bounded(dayText, 1, 31);
  if (dayText !== "*" && dayOfMonth === null) return null;
  const weekdays = readWeekdays(weekText);
  if (weekdays === null || (dayOfMonth !== null && weekText !== "*")) return null;
  return { minute, hour, dayOfMonth, weekdays };
}

/** The cron of readable fields; every day of the week reads as "*". */
export function formatCron(fields: CronFields): string {
  const days = sortedDays(fields.weekdays);
  let week: string;
  if (days.length === 0 || days.length === 7) week = "*";
  else if (days.join(",") === MONDAY_TO_FRIDAY.join(",")) week = "1-5";
  else week = days.join(",");
  return `${fields.minute} ${fields.hour} ${fields.dayOfMonth ?? "*"} * ${week}`;
}

/** Hour and minute of an "HH:MM" text, or null. */
export function parseTime(time: string): { hour: number; minute: number } | null {
  const match = /^([01]\d|2[0-3]):([0-5]\d)$/.exec(time);
  return match ? { hour: Number(match[1]), minute: Number(match[2]) } : null;
}

export function formatTime(hour: number, minute: number): string {
  return `${String(hour).padStart(2, "0")}:${String(minute).padStart(2, "0")}`;
}

/** The cron the form's choice stands for, or null when it has no valid time or no day. */
export function buildRepeat(choice: RepeatChoice): string | null {
  const time = parseTime(choice.time);
  if (time === null) return null;
  const at = { minute: time.minute, hour: time.hour, dayOfMonth: null };
  switch (choice.frequency) {
    case "daily":
      return formatCron({ ...at, weekdays: [] });
    case "weekly":
      return formatCron({ ...at, weekdays: [choice.weekday] });
    case "monthly":
      return formatCron({ ...at, dayOfMonth: choice.dayOfMonth, weekdays: [] });
    case "custom": {
      const days = sortedDays(choice.weekdays);
      return days.length === 0 ? null : formatCron({ ...at, weekdays: days });
    }
  }
}

/** The form's choice for readable fields; members the fields do not give keep their defaults. */
export function choiceOf(fields: CronFields): RepeatChoice {
  const time = formatTime(fields.hour, fields.minute);
  const days = fields.weekdays;
  if (fields.dayOfMonth !== null)
    return { ...DEFAULT_REPEAT, frequency: "monthly", time, dayOfMonth: fields.dayOfMonth };
  if (days.length === 0) return { ...DEFAULT_REPEAT, frequency: "daily", time };
  if (days.length === 1) return { ...DEFAULT_REPEAT, frequency: "weekly", time, weekday: days[0]! };
  return { ...DEFAULT_REPEAT, frequency: "custom", time, weekdays: days };
}

/** The form's choice for a cron, or null for a custom schedule. */
export function readRepeat(cron: string): RepeatChoice | null {
  const fields = parseCron(cron);
  return fields === null ? null : choiceOf(fields);
}
