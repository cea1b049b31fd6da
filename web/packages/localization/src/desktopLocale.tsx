import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { localization, t } from "./localization";
import { LOCALES, LOCALE_NAMES, LOCALE_TAGS, isLocale, matchLocale, type Locale } from "./locales";
import type { Localizer } from "./localizer";

/** Local-storage key of the locale chosen on this device. */
export const LOCALE_STORAGE_KEY = "lumaro.locale";

const SAVE_FAILED = "The language choice could not be saved.";
const SIGN_IN_SAVE_FAILED = "The language could not be saved on the sign-in account.";
const OUTSIDE_BOUNDARY = "useLocaleChoice must be used inside a locale boundary.";

type ReadableStorage = Pick<Storage, "getItem">;
type WritableStorage = Pick<Storage, "setItem">;

function defaultStorage(): Storage {
  return window.localStorage;
}

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function setDocumentLanguage(tag: string, target: Document | undefined = globalThis.document): void {
  if (target) target.documentElement.lang = tag;
}

export interface StartupLocaleOptions {
  readonly localizer?: Localizer;
  readonly storage?: () => ReadableStorage;
  readonly languages?: readonly string[];
  readonly document?: Document;
}

function browserLanguages(): readonly string[] {
  if (typeof navigator === "undefined") return [];
  if (navigator.languages && navigator.languages.length > 0) return navigator.languages;
  return navigator.language ? [navigator.language] : [];
}

/**
 * Sets the locale before anything is shown: the one saved on this device when
 * it is supported, else the best match of the browser's languages.
 */
export function applyStartupLocale(options: StartupLocaleOptions = {}): Locale {
  const localizer = options.localizer ?? localization;
  let saved: string | null = null;
  try {
    saved = (options.storage ?? defaultStorage)().getItem(LOCALE_STORAGE_KEY);
  } catch {
    saved = null;
  }
  const locale = isLocale(saved) ? saved : matchLocale(options.languages ?? browserLanguages());
  localizer.setLocale(locale);
  setDocumentLanguage(LOCALE_TAGS[locale], options.document);
  return locale;
}

/** What the sign-in account offers for keeping the language. */
export interface LanguageAccount {
  changeLanguage(language: string): Promise<unknown>;
}

export interface LocaleChoice {
  readonly locale: Locale;
  /** Saves the locale on this device (a failure is logged) and switches to it. */
  choose(locale: Locale): void;
  /** Stores the language on the signed-in account; a failure is logged. */
  saveToSignIn(locale: Locale): Promise<void>;
}

interface LocaleContextValue extends LocaleChoice {
  readonly localizer: Localizer;
}

const LocaleContext = createContext<LocaleContextValue | null>(null);

function useLocalizerSnapshot(localizer: Localizer) {
  return useSyncExternalStore(localizer.subscribe, localizer.getSnapshot, localizer.getSnapshot);
}

export interface DesktopLocaleProviderProps {
  readonly children?: ReactNode;
  readonly localizer?: Localizer;
  readonly storage?: () => WritableStorage;
  /** The current sign-in account, or null while nobody is signed in. */
  readonly account?: () => LanguageAccount | null;
}

/** Offers the locale choice to the screens and keeps the document's language in step. */
export function DesktopLocaleProvider({
  children,
  localizer = localization,
  storage = defaultStorage,
  account,
}: DesktopLocaleProviderProps) {
  const snapshot = useLocalizerSnapshot(localizer);

  useEffect(() => setDocumentLanguage(snapshot.tag), [snapshot.tag]);

  const choose = useCallback(
    (locale: Locale) => {
      try {
        storage().setItem(LOCALE_STORAGE_KEY, locale);
      } catch (error) {
        console.error(SAVE_FAILED, messageOf(error));
      }
      localizer.setLocale(locale);
      setDocumentLanguage(localizer.tag);
    },
    [localizer, storage],
  );

  const saveToSignIn = useCallback(
    async (locale: Locale) => {
      try {
        await account?.()?.changeLanguage(locale);
      } catch (error) {
        console.error(SIGN_IN_SAVE_FAILED, messageOf(error));
      }
    },
    [account],
  );

  const value = useMemo(
    () => ({ locale: snapshot.locale, choose, saveToSignIn, localizer }),
    [snapshot.locale, choose, saveToSignIn, localizer],
  );
  return <LocaleContext.Provider value={value}>{children}</LocaleContext.Provider>;
}

/** The current locale; re-renders on every change. */
export function useLocale(): Locale {
  const context = useContext(LocaleContext);
  return useLocalizerSnapshot(context?.localizer ?? localization).locale;
}

export function useLocaleChoice(): LocaleChoice {
  const context = useContext(LocaleContext);
  if (!context) throw new Error(OUTSIDE_BOUNDARY);
  return context;
}

/**
 * The language picker: every locale by its own name, marked with its own language. `onChoose` hears a
 * new choice just before the switch.
 */
export function LanguageSelect({
  className,
  onChoose,
}: {
  readonly className?: string;
  readonly onChoose?: (locale: Locale) => void;
}) {
  const { locale, choose } = useLocaleChoice();
  return (
    <label className={className}>
      <span>{t("web.language.label")}</span>
      <select
        value={locale}
        onChange={(event) => {
          const next = event.currentTarget.value;
          if (next === locale || !isLocale(next)) return;
          onChoose?.(next);
          choose(next);
        }}
      >
        {LOCALES.map((option) => (
          <option key={option} value={option} lang={LOCALE_TAGS[option]}>
            {LOCALE_NAMES[option]}
          </option>
        ))}
      </select>
    </label>
  );
}

/**
 * Adopts the account's language: whenever the agent's configuration names a
 * supported language other than the current one, that language is chosen.
 */
export function LanguageSync({ language }: { readonly language: string | null | undefined }) {
  const { locale, choose } = useLocaleChoice();
  useEffect(() => {
    if (isLocale(language) && language !== locale) choose(language);
  }, [language, locale, choose]);
  return null;
}
