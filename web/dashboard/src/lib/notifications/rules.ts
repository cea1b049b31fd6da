/** Which notices may become system notifications: quiet hours and the per-kind switches. */
import type { Notification, NotificationPreferences } from "@lumaro/client";

type QuietPreferences = Pick<
  NotificationPreferences,
  "quiet_enabled" | "quiet_start_hour" | "quiet_end_hour" | "quiet_weekends" | "timezone"
>;

/** The weekday (0 is Sunday) and the hour of a moment in a time zone. */
function zonedClock(now: Date, timeZone: string): { weekday: number; hour: number } {
  const parts = new Intl.DateTimeFormat("en-US", {
    timeZone,
    weekday: "short",
    hour: "numeric",
    hourCycle: "h23",
  }).formatToParts(now);
  const part = (type: string) => parts.find((item) => item.type === type)?.value ?? "";
  const weekday = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"].indexOf(part("weekday"));
  return { weekday, hour: Number(part("hour")) % 24 };
}

/** Whether a moment falls in the user's quiet hours, read in the preferences' own time zone. */
export function notificationsQuiet(preferences: QuietPreferences, now: Date): boolean {
  const { weekday, hour } = zonedClock(now, preferences.timezone);
  if (preferences.quiet_weekends && (weekday === 0 || weekday === 6)) return true;
  if (!preferences.quiet_enabled) return false;
  const start = preferences.quiet_start_hour;
  const end = preferences.quiet_end_hour;
  if (start === end) return false;
  if (start < end) return hour >= start && hour < end;
  return hour >= start || hour < end;
}

const KIND_SWITCH = {
  approval: "approvals",
  task: "tasks",
  reminder: "reminders",
  check_in: "check_ins",
  reply: "replies",
} as const satisfies Record<Notification["kind"], keyof NotificationPreferences>;

export function notificationEnabled(kind: Notification["kind"], preferences: NotificationPreferences): boolean {
  return preferences.enabled && preferences[KIND_SWITCH[kind]];
}

/** The conversation's path with what to show in it: the approval, else the message. */
export function notificationHref(path: string, item: Pick<Notification, "approval_id" | "message_id">): string {
  if (item.approval_id !== null) return `${path}?approval=${encodeURIComponent(item.approval_id)}`;
  if (item.message_id !== null) return `${path}?message=${encodeURIComponent(item.message_id)}`;
  return path;
}

/** Whether a notice still counts at a moment: it has no expiry or expires later. */
export function noticeCurrent(item: Pick<Notification, "expires_at">, now: number): boolean {
  return item.expires_at === null || Date.parse(item.expires_at) > now;
}
