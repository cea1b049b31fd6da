export const LOCALES = ["en", "es"] as const;
export type Locale = (typeof LOCALES)[number];

export const DEFAULT_LOCALE: Locale = "en";

/** Each locale's name in its own language, for the language picker. */
export const LOCALE_NAMES: Readonly<Record<Locale, string>> = Object.freeze({ en: "English", es: "Español" });

/** The language tag behind every number, date, relative-time, list and plural rule. */
export const LOCALE_TAGS: Readonly<Record<Locale, string>> = Object.freeze({ en: "en-US", es: "es-ES" });

export function isLocale(value: unknown): value is Locale {
  return typeof value === "string" && (LOCALES as readonly string[]).includes(value);
}

/**
 * The first supported language among the given tags, in their order, judged
 * by the part before the first "-" or "_"; English when none is supported.
 */
export function matchLocale(tags: readonly string[]): Locale {
  for (const tag of tags) {
    if (typeof tag !== "string") continue;
    const language = tag.split(/[-_]/, 1)[0]!.trim().toLowerCase();
    if (isLocale(language)) return language;
  }
  return DEFAULT_LOCALE;
}
