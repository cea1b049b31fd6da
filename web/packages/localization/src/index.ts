export { LOCALES, DEFAULT_LOCALE, LOCALE_NAMES, LOCALE_TAGS, isLocale, matchLocale, type Locale } from "./locales";
export {
  MessageFormatter,
  checkTemplate,
  parseTemplate,
  type MessageValue,
  type MessageValues,
  type TemplateCheck,
  type TemplateNode,
} from "./formatter";
export { Localizer, type Catalog, type Catalogs, type LocaleSnapshot } from "./localizer";
export {
  CATALOG_FILES,
  CATALOG_SOURCES,
  catalogs,
  mergeCatalog,
  repeatedKeys,
  type CatalogFile,
  type MessageKey,
} from "./catalogs";
export { localization, isMessageKey, t } from "./localization";
export { richText } from "./richText";
export {
  LOCALE_STORAGE_KEY,
  DesktopLocaleProvider,
  LanguageSelect,
  LanguageSync,
  applyStartupLocale,
  useLocale,
  useLocaleChoice,
  type DesktopLocaleProviderProps,
  type LanguageAccount,
  type LocaleChoice,
  type StartupLocaleOptions,
} from "./desktopLocale";
