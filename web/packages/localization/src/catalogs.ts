import type { Catalog, Catalogs } from "./localizer";
import enClient from "./messages/en/client";
import enConversation from "./messages/en/conversation";
import enMobile from "./messages/en/mobile";
import enShared from "./messages/en/shared";
import enWeb from "./messages/en/web";
import esClient from "./messages/es/client";
import esConversation from "./messages/es/conversation";
import esMobile from "./messages/es/mobile";
import esShared from "./messages/es/shared";
import esWeb from "./messages/es/web";

/** The catalogue files of one locale, in the order they are merged. */
export const CATALOG_FILES = ["shared", "client", "conversation", "mobile", "web"] as const;
export type CatalogFile = (typeof CATALOG_FILES)[number];

export const CATALOG_SOURCES = {
  en: { shared: enShared, client: enClient, conversation: enConversation, mobile: enMobile, web: enWeb },
  es: { shared: esShared, client: esClient, conversation: esConversation, mobile: esMobile, web: esWeb },
} as const satisfies Record<string, Record<CatalogFile, Catalog>>;

/** Every key of the catalogues. */
export type MessageKey = {
  [File in CatalogFile]: keyof (typeof CATALOG_SOURCES)["en"][File];
}[CatalogFile] &
  string;

/** Keys that occur in more than one of the given files. */
export function repeatedKeys(files: readonly Catalog[]): string[] {
  const seen = new Set<string>();
  const repeated = new Set<string>();
  for (const file of files) {
    for (const key of Object.keys(file)) {
      if (seen.has(key)) repeated.add(key);
      seen.add(key);
    }
  }
  return [...repeated];
}

/** One flat catalogue from its files in merge order. */
export function mergeCatalog(files: readonly Catalog[]): Catalog {
  return Object.freeze(Object.assign({}, ...files) as Record<string, string>);
}

export const catalogs: Catalogs = {
  en: mergeCatalog(CATALOG_FILES.map((file) => CATALOG_SOURCES.en[file])),
  es: mergeCatalog(CATALOG_FILES.map((file) => CATALOG_SOURCES.es[file])),
};
