/** The instants a reminder can be snoozed to, from `now` on the device's clock. */
export interface SnoozeChoice {
  readonly key:
    | "scheduled.snooze.tenMinutes"
    | "scheduled.snooze.oneHour"
    | "scheduled.snooze.evening"
    | "scheduled.snooze.tomorrowMorning";
  readonly at: number;
}

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;

export function snoozeChoices(now: number): SnoozeChoice[] {
  const today = new Date(now);
  const evening = new Date(today.getFullYear(), today.getMonth(), today.getDate(), 18, 0).getTime();
  const morning = new Date(today.getFullYear(), today.getMonth(), today.getDate() + 1, 9, 0).getTime();
  const choices: SnoozeChoice[] = [
    { key: "scheduled.snooze.tenMinutes", at: now + 10 * MINUTE },
    { key: "scheduled.snooze.oneHour", at: now + HOUR },
  ];
  if (evening - now > HOUR) choices.push({ key: "scheduled.snooze.evening", at: evening });
  choices.push({ key: "scheduled.snooze.tomorrowMorning", at: morning });
  return choices;
}
