/**
 * The next time a five-field cron schedule fires, in UTC, for the subset the client writes: a single minute and
 * hour, a day of month or "*", month "*", and a day-of-week list of days and ranges (7 is Sunday as 0 is).
 * Anything else gives null (a schedule the platform keeps but does not run). A schedule with a fixed hour is
 * read on the clock of its IANA time zone.
 */
export function nextRun(cron: string, after: Date, zone = 'UTC'): Date | null {
  const fields = cron.trim().split(/\s+/);
  if (fields.length !== 5) return null;
  const [minuteText, hourText, dayText, monthText, weekText] = fields as [string, string, string, string, string];
  const minutes = minuteText === '*' ? null : /^\d{1,2}$/.test(minuteText) ? Number(minuteText) : NaN;
  const hour = hourText === '*' ? null : /^\d{1,2}$/.test(hourText) ? Number(hourText) : NaN;
  if (Number.isNaN(minutes) || Number.isNaN(hour) || minutes === null || (minutes as number) > 59) return null;
  if (hour !== null && hour > 23) return null;
  if (monthText !== '*') return null;
  const day = dayText === '*' ? null : /^\d{1,2}$/.test(dayText) ? Number(dayText) : NaN;
  if (Number.isNaN(day) || (day !== null && (day < 1 || day > 31))) return null;
  let weekdays: Set<number> | null = null;
  if (weekText !== '*') {
    weekdays = new Set();
    for (const part of weekText.split(',')) {
      const range = /^(\d)(?:-(\d))?$/.exec(part);
      if (!range) return null;
      const from = Number(range[1]);
      const to = range[2] === undefined ? from : Number(range[2]);
      if (from > to || to > 7) return null;
      for (let d = from; d <= to; d++) weekdays.add(d % 7);
    }
  }
  if (hour !== null && zone !== 'UTC') return zonedNextRun(after, zone, hour, minutes as number, day, weekdays);
  const step = hour === null ? 3_600_000 : 86_400_000;
  let candidate = Date.UTC(
    after.getUTCFullYear(),
    after.getUTCMonth(),
    after.getUTCDate(),
    hour ?? after.getUTCHours(),
    minutes as number,
  );
  while (candidate <= after.getTime()) candidate += step;
  for (let tries = 0; tries < 400 * 24; tries++, candidate += step) {
    const at = new Date(candidate);
    if (day !== null && at.getUTCDate() !== day) continue;
    if (weekdays !== null && !weekdays.has(at.getUTCDay())) continue;
    return at;
  }
  return null;
}

/** The wall-clock reading of an instant in a time zone; the weekday of its date, 0 for Sunday. */
function wallTime(instant: number, zone: string) {
  const parts: Record<string, number> = {};
  const format = new Intl.DateTimeFormat('en-US', {
    timeZone: zone,
    hourCycle: 'h23',
    year: 'numeric',
    month: 'numeric',
    day: 'numeric',
    hour: 'numeric',
    minute: 'numeric',
  });
  for (const part of format.formatToParts(instant)) if (part.type !== 'literal') parts[part.type] = Number(part.value);
  return Date.UTC(parts.year!, parts.month! - 1, parts.day!, parts.hour!, parts.minute!);
}

/** The instant whose wall-clock reading in the zone is `wall` (a UTC number standing for that reading). */
function zonedInstant(wall: number, zone: string): number {
  let instant = wall;
  for (let round = 0; round < 2; round++) instant += wall - wallTime(instant, zone);
  return instant;
}

function zonedNextRun(
  after: Date,
  zone: string,
  hour: number,
  minutes: number,
  day: number | null,
  weekdays: Set<number> | null,
): Date | null {
  const start = new Date(wallTime(after.getTime(), zone));
  for (let offset = 0; offset <= 400; offset++) {
    const date = new Date(
      Date.UTC(start.getUTCFullYear(), start.getUTCMonth(), start.getUTCDate() + offset, hour, minutes),
    );
    if (day !== null && date.getUTCDate() !== day) continue;
    if (weekdays !== null && !weekdays.has(date.getUTCDay())) continue;
    const candidate = zonedInstant(date.getTime(), zone);
    if (candidate > after.getTime()) return new Date(candidate);
  }
  return null;
}
