/** Shortenings of the agent-supplied subject of a tool label. Never throws on agent text. */
import { t } from "@lumaro/localization";

/** The text cut to `max` characters: longer ones keep `max - 1` (trailing spaces removed) plus "…". */
export function cut(text: string, max: number): string {
  return text.length <= max ? text : `${text.slice(0, max - 1).trimEnd()}…`;
}

/** A non-blank string member of a tool input, trimmed; anything else is no subject. */
export function inputText(input: unknown, field: string): string | null {
  if (input === null || typeof input !== "object" || Array.isArray(input)) return null;
  const value = (input as Record<string, unknown>)[field];
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

export function inputValue(input: unknown, field: string): unknown {
  if (input === null || typeof input !== "object" || Array.isArray(input)) return undefined;
  return (input as Record<string, unknown>)[field];
}

export function quoted(text: string): string {
  return t("web.tools.quote", { text: cut(text.replace(/\s+/g, " ").trim(), 48) });
}

export function command(text: string): string {
  return cut(text.trim(), 40);
}

export function fileName(path: string): string | null {
  const segments = path.split("/").filter((segment) => segment.trim() !== "");
  return segments.at(-1) ?? null;
}

/** The folder's name; "." stands for no folder in particular. */
export function folderName(path: string): string | null {
  return path.trim() === "." ? null : fileName(path);
}

function decoded(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** A page as host (without "www.") and its last path segment; text that is no URL is only cut. */
export function page(text: string): string {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return cut(text, 48);
  }
  const host = url.hostname.replace(/^www\./i, "");
  const last = fileName(url.pathname);
  return cut(last === null ? host : `${host}/${decoded(last)}`, 48);
}

function capitalised(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1).toLowerCase();
}

/** "google_calendar" or "google-calendar" → "Google Calendar". */
export function titleWords(text: string): string {
  return text
    .split(/[_\-\s]+/)
    .filter((word) => word !== "")
    .map(capitalised)
    .join(" ");
}

/** "SEND_EMAIL" → "send email". */
export function lowerWords(text: string): string {
  return text
    .split(/[_\-\s]+/)
    .filter((word) => word !== "")
    .map((word) => word.toLowerCase())
    .join(" ");
}

export function capitalFirst(text: string): string {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function lowerFirst(text: string): string {
  return text.charAt(0).toLowerCase() + text.slice(1);
}
