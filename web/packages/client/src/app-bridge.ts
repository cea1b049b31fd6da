/**
 * Checks of the app data requests that tools send and of the answers they
 * get. Each check returns a clean copy holding only the known members, or
 * throws an Error with the reason.
 */

export const MAX_APP_STATE_BYTES = 1_048_576;
export const MAX_APP_STATE_DEPTH = 32;
export const MAX_APP_STATE_VALUES = 131_072;
export const MAX_APP_REQUEST_ID_LENGTH = 128;

export type ToolStateCode = "conflict" | "unavailable" | "invalid";
export const TOOL_STATE_CODES: readonly ToolStateCode[] = ["conflict", "unavailable", "invalid"];

export type AppValue = null | string | boolean | number | AppValue[] | { [key: string]: AppValue };

export interface ToolStateRequest {
  readonly id: string;
  readonly operation: "get" | "set";
  readonly data?: AppValue;
  readonly revision?: number;
}

export type ToolStateResponse =
  | { readonly id: string; readonly ok: true; readonly result: { readonly data: AppValue; readonly revision: number } }
  | { readonly id: string; readonly ok: false; readonly code: ToolStateCode; readonly message: string };

export interface ToolStateMessage {
  readonly channel: string;
  readonly request: ToolStateRequest;
}

const TOO_DEEP = "App data exceeds the nesting or size limit.";
const TOO_LARGE = "App data exceeds the 1 MB limit.";
const NOT_ACYCLIC = "App data must contain acyclic JSON.";
const NOT_JSON = "App data must contain JSON.";
const ID_LIMIT = "App request identity exceeds the limit.";
const SET_NEEDS = "Saving app data requires its value and revision.";
const GET_REFUSES = "Reading app data does not accept a value or revision.";
const INVALID_REQUEST = "The app data request is invalid.";
const INVALID_RESPONSE = "The app data response is invalid.";

const isRecord = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

/** A checked copy of app data: plain JSON, acyclic, within the depth, count and size limits. */
export function appValue(value: unknown): AppValue {
  let count = 0;
  const open = new Set<object>();
  const copy = (item: unknown, depth: number): AppValue => {
    count += 1;
    if (depth > MAX_APP_STATE_DEPTH || count > MAX_APP_STATE_VALUES) throw new Error(TOO_DEEP);
    if (item === null || typeof item === "string" || typeof item === "boolean") return item;
    if (typeof item === "number") {
      if (!Number.isFinite(item)) throw new Error(NOT_ACYCLIC);
      return item;
    }
    if (typeof item !== "object") throw new Error(NOT_ACYCLIC);
    if (open.has(item)) throw new Error(NOT_ACYCLIC);
    open.add(item);
    try {
      if (Array.isArray(item)) return item.map((entry) => copy(entry, depth + 1));
      const prototype = Object.getPrototypeOf(item);
      if (prototype !== Object.prototype && prototype !== null) throw new Error(NOT_JSON);
      const result: { [key: string]: AppValue } = {};
      for (const [key, entry] of Object.entries(item)) result[key] = copy(entry, depth + 1);
      return result;
    } finally {
      open.delete(item);
    }
  };
  const result = copy(value, 0);
  if (new TextEncoder().encode(JSON.stringify(result)).length > MAX_APP_STATE_BYTES) throw new Error(TOO_LARGE);
  return result;
}

const isRevision = (value: unknown): value is number =>
  typeof value === "number" && Number.isSafeInteger(value) && value >= 0;

export function toolStateRequest(value: unknown): ToolStateRequest {
  if (!isRecord(value)) throw new Error(INVALID_REQUEST);
  const { id, operation } = value;
  if (typeof id !== "string" || id === "" || id.length > MAX_APP_REQUEST_ID_LENGTH) throw new Error(ID_LIMIT);
  if (operation !== "get" && operation !== "set") throw new Error(INVALID_REQUEST);
  const hasData = value.data !== undefined;
  const hasRevision = value.revision !== undefined;
  if (hasRevision && !isRevision(value.revision)) throw new Error(INVALID_REQUEST);
  if (operation === "get") {
    if (hasData || hasRevision) throw new Error(GET_REFUSES);
    return { id, operation };
  }
  if (!hasData || !hasRevision) throw new Error(SET_NEEDS);
  return { id, operation, data: appValue(value.data), revision: value.revision as number };
}

export function toolStateMessage(value: unknown): ToolStateMessage {
  if (!isRecord(value) || typeof value.channel !== "string" || value.channel === "") throw new Error(INVALID_REQUEST);
  return { channel: value.channel, request: toolStateRequest(value.request) };
}

export function toolStateResponse(value: unknown): ToolStateResponse {
  if (!isRecord(value) || typeof value.id !== "string" || value.id === "" || typeof value.ok !== "boolean") {
    throw new Error(INVALID_RESPONSE);
  }
  if (value.ok) {
    const result = value.result;
    if (!isRecord(result) || !isRevision(result.revision) || !("data" in result)) throw new Error(INVALID_RESPONSE);
    return { id: value.id, ok: true, result: { data: appValue(result.data), revision: result.revision } };
  }
  const code = value.code;
  if (
    typeof code !== "string" ||
    !(TOOL_STATE_CODES as readonly string[]).includes(code) ||
    typeof value.message !== "string"
  ) {
    throw new Error(INVALID_RESPONSE);
  }
  return { id: value.id, ok: false, code: code as ToolStateCode, message: value.message };
}
