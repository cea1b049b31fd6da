import { MessageFormatter, type MessageValues } from "./formatter";
import { DEFAULT_LOCALE, LOCALE_TAGS, type Locale } from "./locales";

export type Catalog = Readonly<Record<string, string>>;
export type Catalogs = Readonly<Record<Locale, Catalog>>;

export interface LocaleSnapshot {
  readonly locale: Locale;
  readonly tag: string;
}

/**
 * The current locale with its catalogue and formatters. Views read it through
 * `subscribe` and `getSnapshot`; every switch publishes a new snapshot.
 */
export class Localizer {
  private readonly catalogs: Catalogs;
  private snapshot: LocaleSnapshot;
  private formatter: MessageFormatter;
  private readonly listeners = new Set<() => void>();

  constructor(catalogs: Catalogs, locale: Locale = DEFAULT_LOCALE) {
    this.catalogs = catalogs;
    this.snapshot = Object.freeze({ locale, tag: LOCALE_TAGS[locale] });
    this.formatter = new MessageFormatter(this.snapshot.tag);
  }

  get locale(): Locale {
    return this.snapshot.locale;
  }

  get tag(): string {
    return this.snapshot.tag;
  }

  setLocale(locale: Locale): void {
    if (locale === this.snapshot.locale) return;
    this.snapshot = Object.freeze({ locale, tag: LOCALE_TAGS[locale] });
    this.formatter = new MessageFormatter(this.snapshot.tag);
    for (const listener of [...this.listeners]) listener();
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  };

  getSnapshot = (): LocaleSnapshot => this.snapshot;

  /** Whether the current catalogue has the key. */
  has(key: string): boolean {
    return Object.hasOwn(this.catalogs[this.snapshot.locale], key);
  }

  /**
   * The formatted message of the key. A key missing from the current
   * catalogue falls back to the default locale's, and then to the key itself.
   */
  message(key: string, values?: MessageValues): string {
    const own = this.catalogs[this.snapshot.locale];
    const fallback = this.catalogs[DEFAULT_LOCALE];
    const template = Object.hasOwn(own, key) ? own[key] : Object.hasOwn(fallback, key) ? fallback[key] : undefined;
    return template === undefined ? key : this.formatter.format(template, values);
  }

  formatNumber(value: number | bigint, options?: Intl.NumberFormatOptions): string {
    return new Intl.NumberFormat(this.tag, options).format(value);
  }

  formatDate(value: Date | number | string, options?: Intl.DateTimeFormatOptions): string {
    return new Intl.DateTimeFormat(this.tag, options).format(value instanceof Date ? value : new Date(value));
  }

  formatRelativeTime(
    value: number,
    unit: Intl.RelativeTimeFormatUnit,
    options?: Intl.RelativeTimeFormatOptions,
  ): string {
    return new Intl.RelativeTimeFormat(this.tag, options).format(value, unit);
  }

  formatList(items: Iterable<string>, options?: Intl.ListFormatOptions): string {
    return new Intl.ListFormat(this.tag, options).format(items);
  }
}
