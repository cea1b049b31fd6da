import { catalogs, type MessageKey } from "./catalogs";
import type { MessageValues } from "./formatter";
import { Localizer } from "./localizer";

/** The application's one localizer, over both catalogues. */
export const localization = new Localizer(catalogs);

export function isMessageKey(key: string): key is MessageKey {
  return Object.hasOwn(catalogs.en, key);
}

/** The message of a key in the current locale, formatted with the values. */
export function t(key: MessageKey, values?: MessageValues): string {
  return localization.message(key, values);
}
