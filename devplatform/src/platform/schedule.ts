/**
 * The next time a five-field cron schedule fires, in UTC, for the subset the client writes: a single minute and
 * hour, a day of month or "*", month "*", and a day-of-week list of days and ranges (7 is Sunday as 0 is).
 * Anything else gives null (a schedule the platform keeps but does not run).
 */
export function nextRun(cron: string, after: Date): Date | null {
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
