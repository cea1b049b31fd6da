/** How often the agent checks in on its own: the choices and the heartbeat setting behind them. */

export interface Heartbeat {
  readonly enabled: boolean;
  readonly interval_minutes: number;
}

/** The check-ins that run, by their interval in minutes, in the order that settles a tie. */
export const CHECK_INS = [
  { id: "often", minutes: 120 },
  { id: "sometimes", minutes: 240 },
  { id: "daily", minutes: 1440 },
] as const;

export type CheckIn = (typeof CHECK_INS)[number]["id"] | "off";

/** The choices in the order the settings list them. */
export const CHECK_IN_CHOICES: readonly CheckIn[] = ["off", "sometimes", "often", "daily"];

/** The check-in a heartbeat reads as: "off" when disabled, else the one nearest its interval. */
export function checkInFor(heartbeat: Heartbeat): CheckIn {
  if (!heartbeat.enabled) return "off";
  let nearest: (typeof CHECK_INS)[number] = CHECK_INS[0];
  for (const candidate of CHECK_INS) {
    if (
      Math.abs(candidate.minutes - heartbeat.interval_minutes) < Math.abs(nearest.minutes - heartbeat.interval_minutes)
    )
      nearest = candidate;
  }
  return nearest.id;
}

/** The heartbeat of a choice: "off" keeps the interval, any other sets it. */
export function withCheckIn<H extends Heartbeat>(heartbeat: H, id: CheckIn): H {
  if (id === "off") return { ...heartbeat, enabled: false };
  return { ...heartbeat, enabled: true, interval_minutes: CHECK_INS.find((entry) => entry.id === id)!.minutes };
}
