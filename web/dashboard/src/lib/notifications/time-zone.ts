/** Time zones as the locale library knows them. */
import { localization } from "@lumaro/localization";

/** The canonical name of a time zone entry, or null when it names none. */
export function canonicalTimeZone(entry: string): string | null {
  const name = entry.trim();
  if (name === "") return null;
  try {
    return new Intl.DateTimeFormat("en-US", { timeZone: name }).resolvedOptions().timeZone;
  } catch {
    return null;
  }
}

export function deviceTimeZone(): string {
  return Intl.DateTimeFormat().resolvedOptions().timeZone;
}

/** A whole hour of the day as the locale writes it, with two-digit minutes. */
export function hourLabel(hour: number): string {
  return localization.formatDate(new Date(2000, 0, 1, hour, 0), { hour: "numeric", minute: "2-digit" });
}
