import { CLIENT_MESSAGES, platformCardTexts, type PlatformCard } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import { CATALOG_FILES, CATALOG_SOURCES, catalogs, checkTemplate, mergeCatalog, repeatedKeys } from "../src/index";

const KEY = /^[a-z][a-zA-Z0-9]*(\.[a-z][a-zA-Z0-9]*)+$/;
/** Which top-level areas each file may hold; shared and conversation hold the rest. */
const FILE_AREAS: Partial<Record<(typeof CATALOG_FILES)[number], readonly string[]>> = {
  client: ["client", "design", "core"],
  mobile: ["mobile"],
  web: ["web", "desktop"],
};
/** Spanish texts that are rightly the same as the English ones. */
const SAME_IN_BOTH = new Set([
  "agent.cardLabel",
  "client.platformCard.apps.title",
  "web.pageTitle.apps",
  "web.nav.apps",
  "apps.add.app",
  "web.pageTitle.ideas",
  "web.nav.ideas",
  "search.destination.ideas",
  "tool.step.statusWithNote",
  "tool.group.inProgress",
  "tool.plan.stepStatus",
  "web.chat.helper.activity",
  "chat.approvalOutcome.withTime",
  "tool.step.problemCount",
  "web.tools.count.ideas",
  "client.argument.no",
  "chat.approval.span.minutes",
  "chat.approval.span.hours",
  "chat.approval.span.days",
  "tool.request.noteAndWaited",
  "chat.approvalOutcome.withTime",
  "web.files.kind.pdf",
  "web.files.kind.audio",
  "viewer.kindAndSize",
  "viewer.sizeBytes",
]);

describe("catalogues", () => {
  it.each(CATALOG_FILES)("the %s file has the same keys in English and Spanish", (file) => {
    expect(Object.keys(CATALOG_SOURCES.es[file]).sort()).toEqual(Object.keys(CATALOG_SOURCES.en[file]).sort());
  });

  it("no key occurs in two files, and the merged catalogues have the same keys", () => {
    for (const locale of ["en", "es"] as const) {
      expect(repeatedKeys(CATALOG_FILES.map((file) => CATALOG_SOURCES[locale][file]))).toEqual([]);
    }
    expect(Object.keys(catalogs.es).sort()).toEqual(Object.keys(catalogs.en).sort());
  });

  it("finds a key repeated across files, which merging would hide", () => {
    const files: Record<string, string>[] = [{ "common.ok": "OK" }, { "web.a": "A", "common.ok": "Fine" }];
    expect(repeatedKeys(files)).toEqual(["common.ok"]);
    expect(mergeCatalog(files)).toEqual({ "common.ok": "Fine", "web.a": "A" });
  });

  it("keys follow the dotted lower-camel scheme and sit in the file of their area", () => {
    for (const file of CATALOG_FILES) {
      for (const key of Object.keys(CATALOG_SOURCES.en[file])) {
        expect(key).toMatch(KEY);
        const areas = FILE_AREAS[file];
        if (areas) expect(areas, key).toContain(key.split(".")[0]);
      }
    }
  });

  it("every template parses, and the Spanish one reads the same values as the English one", () => {
    for (const [key, english] of Object.entries(catalogs.en)) {
      const spanish = catalogs.es[key]!;
      const en = checkTemplate(english);
      const es = checkTemplate(spanish);
      expect(en.problems, `en ${key}`).toEqual([]);
      expect(es.problems, `es ${key}`).toEqual([]);
      expect(es.names, key).toEqual(en.names);
    }
  });

  it("every Spanish text is translated, apart from the few that are the same word", () => {
    const untranslated = Object.keys(catalogs.en).filter(
      (key) => catalogs.es[key] === catalogs.en[key] && !SAME_IN_BOTH.has(key),
    );
    expect(untranslated).toEqual([]);
    for (const key of SAME_IN_BOTH) expect(catalogs.en).toHaveProperty([key]);
  });
});

describe("keys used by the built pieces", () => {
  it("the client's consistency messages exist with the same English wording", () => {
    for (const [key, text] of Object.entries(CLIENT_MESSAGES)) expect(catalogs.en[key], key).toBe(text);
  });

  it("every platform card's texts exist", () => {
    const cards: PlatformCard["destination"][] = [
      { kind: "apps" },
      { kind: "app", slug: "gmail", name: "Gmail", section: "overview" },
      { kind: "app", slug: "gmail", name: "Gmail", section: "accounts" },
      ...(["account", "permissions", "notifications", "appearance"] as const).map(
        (section) => ({ kind: "settings", section }) as const,
      ),
    ];
    for (const destination of cards) {
      const texts = platformCardTexts({ version: 1, destination });
      const keys = [texts.descriptionKey, texts.actionKey, ...("key" in texts.title ? [texts.title.key] : [])];
      for (const key of keys) expect(catalogs.en, key).toHaveProperty([key]);
    }
  });
});
