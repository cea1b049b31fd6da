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
import enAccess from "./messages/en/access";
import enScheduled from "./messages/en/scheduled";
import enMemory from "./messages/en/memory";
import enGoals from "./messages/en/goals";
import enIdeas from "./messages/en/ideas";
import enActivity from "./messages/en/activity";
import enIdentity from "./messages/en/identity";
import enAccount from "./messages/en/account";
import enModels from "./messages/en/models";
import enSideChats from "./messages/en/sideChats";
import enSearch from "./messages/en/search";
import enNotifications from "./messages/en/notifications";
import enFiles from "./messages/en/files";
import enInteractive from "./messages/en/interactive";
import esAccess from "./messages/es/access";
import esScheduled from "./messages/es/scheduled";
import esMemory from "./messages/es/memory";
import esGoals from "./messages/es/goals";
import esIdeas from "./messages/es/ideas";
import esActivity from "./messages/es/activity";
import esIdentity from "./messages/es/identity";
import esAccount from "./messages/es/account";
import esModels from "./messages/es/models";
import esSideChats from "./messages/es/sideChats";
import esSearch from "./messages/es/search";
import esNotifications from "./messages/es/notifications";
import esFiles from "./messages/es/files";
import esInteractive from "./messages/es/interactive";

/** The catalogue files of one locale, in the order they are merged. */
export const CATALOG_FILES = [
  "shared",
  "client",
  "conversation",
  "mobile",
  "web",
  "access",
  "scheduled",
  "memory",
  "goals",
  "ideas",
  "activity",
  "identity",
  "account",
  "models",
  "sideChats",
  "search",
  "notifications",
  "files",
  "interactive",
] as const;
export type CatalogFile = (typeof CATALOG_FILES)[number];

export const CATALOG_SOURCES = {
  en: {
    shared: enShared,
    client: enClient,
    conversation: enConversation,
    mobile: enMobile,
    web: enWeb,
    access: enAccess,
    scheduled: enScheduled,
    memory: enMemory,
    goals: enGoals,
    ideas: enIdeas,
    activity: enActivity,
    identity: enIdentity,
    account: enAccount,
    models: enModels,
    sideChats: enSideChats,
    search: enSearch,
    notifications: enNotifications,
    files: enFiles,
    interactive: enInteractive,
  },
  es: {
    shared: esShared,
    client: esClient,
    conversation: esConversation,
    mobile: esMobile,
    web: esWeb,
    access: esAccess,
    scheduled: esScheduled,
    memory: esMemory,
    goals: esGoals,
    ideas: esIdeas,
    activity: esActivity,
    identity: esIdentity,
    account: esAccount,
    models: esModels,
    sideChats: esSideChats,
    search: esSearch,
    notifications: esNotifications,
    files: esFiles,
    interactive: esInteractive,
  },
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
