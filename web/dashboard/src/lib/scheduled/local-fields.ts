import { sortedDays, type CronFields } from "./cron";
import { wallTime } from "./zones";

/**
 * A schedule stored in UTC, as the device's zone reads it around `at` (the
 * job's next run, or now): the run of that UTC day is read on the local clock,
 * its time becomes the local time and its day moves by the calendar days the
 * zone is ahead or behind. Null when the local reading is no schedule of the
 * subset: a day of month that would move past the ends of a month.
 */
export function localFields(fields: CronFields, at: number, zone: string): CronFields | null {
  const reference = new Date(at);
  const run = Date.UTC(
    reference.getUTCFullYear(),
    reference.getUTCMonth(),
    reference.getUTCDate(),
    fields.hour,
    fields.minute,
  );
  const local = wallTime(run, zone);
  const utcDay = Date.UTC(reference.getUTCFullYear(), reference.getUTCMonth(), reference.getUTCDate());
  const shift = Math.round((Date.UTC(local.year, local.month - 1, local.day) - utcDay) / 86_400_000);
  const moved = { hour: local.hour, minute: local.minute };
  if (fields.dayOfMonth !== null) {
    const day = fields.dayOfMonth + shift;
    // Days 1 to 28 exist in every month, so only those move without changing which months the schedule runs in.
    if (shift !== 0 && (fields.dayOfMonth > 28 || day < 1 || day > 28)) return null;
    return { ...moved, dayOfMonth: day, weekdays: [] };
  }
  return { ...moved, dayOfMonth: null, weekdays: sortedDays(fields.weekdays.map((day) => (day + shift + 7) % 7)) };
}
