/**
 * Scrubbing of everything that leaves for product analytics: addresses are reduced to route
 * patterns, error reports lose their messages and query strings, and exception lists keep only
 * a fixed set of well-formed fields.
 */

/** The message every reported error carries in place of its own. */
export const SCRUBBED_ERROR_MESSAGE = "Application operation failed";

/** Paths reported as they are; every other path is reduced to a pattern with "/:id". */
export const analyticsRoutes: ReadonlySet<string> = new Set([
  // Desktop workspace.
  "/",
  "/home",
  "/chat",
  "/goals",
  "/ideas",
  "/scheduled",
  "/files",
  "/library",
  "/activity",
  "/tasks",
  "/search",
  "/agent",
  "/agent-edit",
  "/apps",
  "/apps/skills",
  "/apps/mcp",
  "/apps/mcp/new",
  "/apps/category",
  "/apps/category/featured",
  // Settings.
  "/config",
  "/config/account",
  "/config/agent",
  "/config/appearance",
  "/config/integrations",
  "/config/memory",
  "/config/models",
  "/config/notifications",
  "/config/permissions",
  "/config/privacy",
  "/config/sign-ins",
  "/config/skills",
  "/config/billing",
  "/config/devices",
  "/config/language",
  // Sign-in and sign-up.
  "/desktop/sign-in",
  "/desktop/sign-in/complete",
  "/sign-in",
  "/sign-up",
  "/sign-out",
  "/forgot-password",
  "/reset-password",
  "/verify-email",
  "/auth/callback",
  "/auth/error",
  // Onboarding.
  "/onboarding",
  "/onboarding/name",
  "/onboarding/personality",
  "/onboarding/account",
  "/onboarding/connect",
  "/onboarding/model",
  "/onboarding/ready",
  "/welcome",
  // Administration and other surfaces of the service.
  "/admin",
  "/admin/agents",
  "/mobile",
  "/mobile/settings",
  "/download",
  "/pricing",
  "/privacy",
  "/terms",
  "/cookies",
  "/account/deleted",
  "/not-found",
]);

/** Prefixes whose sub-paths carry an identifier, in the order they are tried. */
const ID_PREFIXES = [
  "/apps/category",
  "/apps/mcp",
  "/config/permissions",
  "/admin/agents",
  "/agent-edit",
  "/chat",
  "/apps",
];

/** Cuts a value at its first "?" or "#". */
function withoutQuery(value: string): string {
  const cut = value.search(/[?#]/);
  return cut === -1 ? value : value.slice(0, cut);
}

/** A path as analytics may see it: a known route, or a prefix followed by "/:id", or "/:id". */
export function analyticsPath(value: string): string {
  const path = withoutQuery(value);
  if (analyticsRoutes.has(path)) return path;
  for (const prefix of ID_PREFIXES) {
    if (path.startsWith(`${prefix}/`)) return `${prefix}/:id`;
  }
  return "/:id";
}

const ERROR_NAME = /^[A-Za-z]{1,64}$/;
const STACK_FRAME_LINE = /^\s+at /;
/** A query or fragment inside a stack line, up to the next white space or ")". */
const STACK_QUERY = /[?#][^\s)]*/g;

/** A copy of an error without its message; the stack keeps only its frame lines, without queries. */
export function analyticsError(error: unknown): Error {
  const given = typeof error === "object" && error !== null ? (error as { name?: unknown; stack?: unknown }) : {};
  const name = typeof given.name === "string" && ERROR_NAME.test(given.name) ? given.name : "Error";
  const scrubbed = new Error(SCRUBBED_ERROR_MESSAGE);
  scrubbed.name = name;
  const frames =
    typeof given.stack === "string"
      ? given.stack
          .split("\n")
          .filter((line) => STACK_FRAME_LINE.test(line))
          .map((line) => line.replace(STACK_QUERY, ""))
      : [];
  scrubbed.stack = [`${name}: ${SCRUBBED_ERROR_MESSAGE}`, ...frames].join("\n");
  return scrubbed;
}

const EXCEPTION_TYPE = /^[A-Za-z_.:]{1,120}$/;
const MECHANISM_TYPE = /^[A-Za-z_]{1,40}$/;
const FRAME_FIELDS = [
  "filename",
  "abs_path",
  "function",
  "module",
  "lineno",
  "colno",
  "in_app",
  "platform",
  "instruction_addr",
  "image_addr",
  "debug_id",
] as const;

type Json = Record<string, unknown>;

function isObject(value: unknown): value is Json {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function scrubFrame(frame: Json): Json {
  const kept: Json = {};
  for (const field of FRAME_FIELDS) {
    const value = frame[field];
    if (typeof value === "string") kept[field] = withoutQuery(value);
    else if ((typeof value === "number" && Number.isFinite(value)) || typeof value === "boolean") kept[field] = value;
  }
  return kept;
}

function scrubException(entry: Json): Json {
  const kept: Json = { value: SCRUBBED_ERROR_MESSAGE };
  if (typeof entry.type === "string" && EXCEPTION_TYPE.test(entry.type)) kept.type = entry.type;
  if (isObject(entry.mechanism)) {
    const mechanism: Json = {};
    const { type, handled, synthetic } = entry.mechanism;
    if (typeof type === "string" && MECHANISM_TYPE.test(type)) mechanism.type = type;
    if (typeof handled === "boolean") mechanism.handled = handled;
    if (typeof synthetic === "boolean") mechanism.synthetic = synthetic;
    kept.mechanism = mechanism;
  }
  if (isObject(entry.stacktrace) && Array.isArray(entry.stacktrace.frames)) {
    kept.stacktrace = { type: "raw", frames: entry.stacktrace.frames.filter(isObject).map(scrubFrame) };
  }
  return kept;
}

/** An exception list reduced to well-formed types, mechanisms and frames, without messages. */
export function analyticsExceptions(list: unknown): Json[] {
  if (!Array.isArray(list)) return [];
  return list.filter(isObject).map(scrubException);
}

/** Properties removed from every event: element texts, exception steps, console output, person data. */
const DROPPED_PROPERTIES = ["$elements", "$elements_chain", "$exception_steps", "$console_log", "$set", "$set_once"];
const ADDRESS_PROPERTY = /url|pathname|referrer/i;

/** The origin of an address, spelled out for schemes whose origin is opaque ("app://host"). */
function originOf(url: URL): string {
  return url.origin !== "null" ? url.origin : `${url.protocol}//${url.host}`;
}

/** The base against which relative addresses are read: the page's own origin. */
export function pageOrigin(location: Pick<Location, "href">): string {
  try {
    return `${originOf(new URL(location.href))}/`;
  } catch {
    return "http://localhost/";
  }
}

/** One event as the analytics library hands it over before sending. */
export interface AnalyticsEvent {
  event: string;
  properties: Json;
  $set?: Json;
  $set_once?: Json;
}

/**
 * The scrubbed copy of an event, or null when it must not leave: without consent nothing leaves.
 * `base` is the page origin that relative addresses are read against.
 */
export function scrubEvent<T extends AnalyticsEvent>(event: T | null, consented: boolean, base: string): T | null {
  if (!consented || event === null) return null;
  const properties: Json = { ...event.properties };
  for (const name of DROPPED_PROPERTIES) delete properties[name];
  for (const [name, value] of Object.entries(properties)) {
    if (!ADDRESS_PROPERTY.test(name) || typeof value !== "string") continue;
    try {
      const url = new URL(value, base);
      properties[name] = originOf(url) + analyticsPath(url.pathname);
    } catch {
      delete properties[name];
    }
  }
  if ("$exception_list" in properties) properties.$exception_list = analyticsExceptions(properties.$exception_list);
  if (event.event === "$exception") properties.$exception_message = SCRUBBED_ERROR_MESSAGE;
  const scrubbed: T = { ...event, properties };
  delete scrubbed.$set;
  delete scrubbed.$set_once;
  return scrubbed;
}
