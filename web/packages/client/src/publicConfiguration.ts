/** The start-up check of the bundled public client configuration. */
import { isPlainObject } from "./wire/validation";

export const PUBLISHABLE_KEY_PREFIX = "sb_publishable_";

/** The approved regional ingestion origins of the analytics service (EU, US). */
export const ANALYTICS_INGESTION_ORIGINS: readonly string[] = ["https://eu.i.posthog.com", "https://us.i.posthog.com"];

export interface PublicClientConfiguration {
  readonly platformUrl: string;
  readonly supabaseUrl: string;
  readonly supabasePublishableKey: string;
  readonly posthogToken?: string;
  readonly posthogHost?: string;
  readonly environment?: string;
  readonly releaseVersion?: string;
}

export class ClientConfigurationError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ClientConfigurationError";
  }
}

const PUBLISHABLE_KEY = new RegExp(`^${PUBLISHABLE_KEY_PREFIX}[A-Za-z0-9_-]+$`);
const BASE64URL_PART = /^[A-Za-z0-9_-]+$/;
const LOCAL_HOSTS = ["localhost", "127.0.0.1", "[::1]"];
const OPTIONAL_MEMBERS = ["posthogToken", "posthogHost", "environment", "releaseVersion"] as const;

function decodeBase64Url(part: string): string {
  const base64 = part.replace(/-/g, "+").replace(/_/g, "/");
  const padded = base64 + "=".repeat((4 - (base64.length % 4)) % 4);
  const binary = atob(padded);
  const bytes = Uint8Array.from(binary, (character) => character.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

function isAnonToken(key: string): boolean {
  const parts = key.split(".");
  if (parts.length !== 3 || !parts.every((part) => BASE64URL_PART.test(part))) return false;
  try {
    const claims: unknown = JSON.parse(decodeBase64Url(parts[1] as string));
    return isPlainObject(claims) && claims.role === "anon";
  } catch {
    return false;
  }
}

function checkServiceAddress(address: string): void {
  let url: URL;
  try {
    url = new URL(address);
  } catch {
    throw new ClientConfigurationError("Client services require HTTPS or a local development address.");
  }
  const secure = url.protocol === "https:";
  const local = url.protocol === "http:" && LOCAL_HOSTS.includes(url.hostname);
  if (!secure && !local) {
    throw new ClientConfigurationError("Client services require HTTPS or a local development address.");
  }
  if (
    url.username !== "" ||
    url.password !== "" ||
    url.search !== "" ||
    url.hash !== "" ||
    address.includes("?") ||
    address.includes("#") ||
    url.pathname !== "/"
  ) {
    throw new ClientConfigurationError("Client service addresses must be origins.");
  }
}

function isApprovedAnalyticsHost(host: string): boolean {
  const origin = host.endsWith("/") ? host.slice(0, -1) : host;
  return ANALYTICS_INGESTION_ORIGINS.includes(origin);
}

/** Checks the public configuration handed over by the shell and returns a frozen copy. */
export function validatePublicClientConfiguration(value: unknown): PublicClientConfiguration {
  if (!isPlainObject(value)) throw new ClientConfigurationError("The app requires bundled service configuration.");
  const { platformUrl, supabaseUrl } = value;
  if (typeof platformUrl !== "string" || typeof supabaseUrl !== "string") {
    throw new ClientConfigurationError("The app requires bundled service addresses.");
  }
  const optionalMembers: Record<string, string> = {};
  for (const name of OPTIONAL_MEMBERS) {
    const member = value[name];
    if (typeof member === "string") optionalMembers[name] = member;
  }
  const key = value.supabasePublishableKey;
  if (typeof key !== "string" || key === "" || key.trim() !== key) {
    throw new ClientConfigurationError("A public Supabase key is required for client builds.");
  }
  if (!PUBLISHABLE_KEY.test(key) && !isAnonToken(key)) {
    throw new ClientConfigurationError("Client builds require a Supabase publishable key or an anon-role JWT.");
  }
  checkServiceAddress(platformUrl);
  checkServiceAddress(supabaseUrl);
  const token = optionalMembers.posthogToken;
  const host = optionalMembers.posthogHost;
  if ((token === undefined) !== (host === undefined)) {
    throw new ClientConfigurationError("Analytics requires both a public project token and a regional origin.");
  }
  if (host !== undefined && !isApprovedAnalyticsHost(host)) {
    throw new ClientConfigurationError("Analytics requires an approved regional origin.");
  }
  return Object.freeze({ ...optionalMembers, platformUrl, supabaseUrl, supabasePublishableKey: key });
}
