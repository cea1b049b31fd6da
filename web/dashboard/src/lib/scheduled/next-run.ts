import { parseCron } from "./cron";
import { deviceTimeZone, wallTime, zonedInstant } from "./zones";

/** The first run of a readable cron after `after`, on the zone's clock, within a year; else null. */
export function nextRun(cron: string, after: number, zone: string = deviceTimeZone()): number | null {
  const fields = parseCron(cron);
  if (fields === null) return null;
  const start = wallTime(after, zone);
  for (let offset = 0; offset <= 366; offset += 1) {
    const date = new Date(Date.UTC(start.year, start.month - 1, start.day + offset));
    if (fields.dayOfMonth !== null && date.getUTCDate() !== fields.dayOfMonth) continue;
    if (fields.weekdays.length > 0 && !fields.weekdays.includes(date.getUTCDay())) continue;
    const candidate = zonedInstant(
      date.getUTCFullYear(),
      date.getUTCMonth() + 1,
      date.getUTCDate(),
      fields.hour,
      fields.minute,
      zone,
    );
    if (candidate > after) return candidate;
  }
  return null;
}
