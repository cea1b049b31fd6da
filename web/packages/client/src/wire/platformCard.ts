/**
 * Platform cards: small JSON attachments that the conversation shows as a
 * card with one action leading to a place in the application.
 */

export const PLATFORM_CARD_MEDIA_TYPE = "application/vnd.orvanel.platform-card+json";
export const PLATFORM_CARD_SUFFIX = ".platform.json";
export const PLATFORM_CARD_MAX_BYTES = 16 * 1024;

export class PlatformCardValidationError extends Error {
  readonly path: string;
  readonly expectation: string;

  constructor(path: string, expectation: string) {
    super(`${path}: expected ${expectation}`);
    this.name = "PlatformCardValidationError";
    this.path = path;
    this.expectation = expectation;
  }
}

export type PlatformSettingsSection = "account" | "permissions" | "notifications" | "appearance";

export type PlatformCardDestination =
  | { readonly kind: "apps" }
  | { readonly kind: "app"; readonly slug: string; readonly name: string; readonly section: "overview" | "accounts" }
  | { readonly kind: "settings"; readonly section: PlatformSettingsSection };

export interface PlatformCard {
  readonly version: 1;
  readonly destination: PlatformCardDestination;
}

export function isPlatformCardAttachment(filename: string, mediaType: string): boolean {
  return filename.toLowerCase().endsWith(PLATFORM_CARD_SUFFIX) && mediaType.toLowerCase() === PLATFORM_CARD_MEDIA_TYPE;
}

const SETTINGS_SECTIONS: readonly string[] = ["account", "permissions", "notifications", "appearance"];
const APP_SLUG = /^[a-z0-9][a-z0-9_-]*$/;

function fail(path: string, expectation: string): never {
  throw new PlatformCardValidationError(path, expectation);
}

function record(value: unknown, path: string): Record<string, unknown> {
  if (value === null || typeof value !== "object" || Array.isArray(value)) fail(path, "an object");
  return value as Record<string, unknown>;
}

function onlyMembers(value: Record<string, unknown>, path: string, allowed: readonly string[]): void {
  for (const name of Object.keys(value)) {
    if (!allowed.includes(name)) fail(`${path}.${name}`, "a supported field");
  }
}

function boundedText(value: unknown, path: string, max: number): string {
  if (typeof value !== "string" || value.length < 1 || value.length > max || value.trim() === "") {
    fail(path, `text between 1 and ${max} characters`);
  }
  return value;
}

function destination(value: unknown, path: string): PlatformCardDestination {
  const source = record(value, path);
  switch (source.kind) {
    case "apps":
      onlyMembers(source, path, ["kind"]);
      return { kind: "apps" };
    case "app": {
      onlyMembers(source, path, ["kind", "slug", "name", "section"]);
      const slug = boundedText(source.slug, `${path}.slug`, 100);
      if (!APP_SLUG.test(slug)) fail(`${path}.slug`, "a lowercase app identifier");
      const name = boundedText(source.name, `${path}.name`, 160);
      const section = source.section;
      if (section !== "overview" && section !== "accounts") fail(`${path}.section`, "overview or accounts");
      return { kind: "app", slug, name, section };
    }
    case "settings": {
      onlyMembers(source, path, ["kind", "section"]);
      const section = source.section;
      if (typeof section !== "string" || !SETTINGS_SECTIONS.includes(section)) {
        fail(`${path}.section`, "a supported settings section");
      }
      return { kind: "settings", section: section as PlatformSettingsSection };
    }
    default:
      return fail(`${path}.kind`, "apps, app or settings");
  }
}

/** Validates a card document already parsed from JSON. */
export function validatePlatformCard(value: unknown): PlatformCard {
  const card = record(value, "card");
  onlyMembers(card, "card", ["version", "destination"]);
  if (card.version !== 1) fail("card.version", "1");
  return { version: 1, destination: destination(card.destination, "card.destination") };
}

/** Parses a card from its bytes or text; the size is checked before parsing. */
export function parsePlatformCard(source: string | Uint8Array): PlatformCard {
  const bytes = typeof source === "string" ? new TextEncoder().encode(source) : source;
  if (bytes.byteLength > PLATFORM_CARD_MAX_BYTES) fail("card", "at most 16 KiB of JSON");
  let value: unknown;
  try {
    value = JSON.parse(new TextDecoder("utf-8", { fatal: true }).decode(bytes));
  } catch {
    fail("card", "a JSON document");
  }
  return validatePlatformCard(value);
}

/** The application route a card's action leads to. */
export function platformCardHref(card: PlatformCard): string {
  const target = card.destination;
  switch (target.kind) {
    case "apps":
      return "/apps";
    case "app":
      return `/apps/${encodeURIComponent(target.slug)}${target.section === "accounts" ? "?section=accounts" : ""}`;
    case "settings":
      return target.section === "permissions"
        ? "/config/permissions"
        : target.section === "notifications"
          ? "/config/notifications"
          : "/config/account";
  }
}

export interface PlatformCardTexts {
  /** A catalogue key, or the card's own text when `literal` is set. */
  readonly title: { readonly key: string } | { readonly literal: string };
  readonly descriptionKey: string;
  readonly actionKey: string;
}

/** The catalogue keys of a card's texts. */
export function platformCardTexts(card: PlatformCard): PlatformCardTexts {
  const target = card.destination;
  switch (target.kind) {
    case "apps":
      return {
        title: { key: "client.platformCard.apps.title" },
        descriptionKey: "client.platformCard.apps.description",
        actionKey: "client.platformCard.apps.action",
      };
    case "app":
      return {
        title: { literal: target.name },
        descriptionKey: "client.platformCard.app.description",
        actionKey:
          target.section === "accounts" ? "client.platformCard.app.manageAccounts" : "client.platformCard.app.open",
      };
    case "settings":
      return {
        title: { key: `client.platformCard.${target.section}.title` },
        descriptionKey: `client.platformCard.${target.section}.description`,
        actionKey: `client.platformCard.${target.section}.action`,
      };
  }
}
