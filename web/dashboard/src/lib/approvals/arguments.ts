/**
 * A tool input as labelled rows for an approval card. The input is agent
 * text: nothing here throws, whatever its shape.
 */
import { localization, t, type MessageKey } from "@lumaro/localization";

export interface ArgumentRow {
  readonly label: string;
  readonly value: string;
}

/** Fields that never reach the user: identities and paging tokens. */
const HIDDEN_FIELDS: ReadonlySet<string> = new Set(["connected_account_id", "user_id", "page_token", "pageToken"]);

/** Fields shown first, in this order, compared in lower case without "_" and "-". */
const LEADING_FIELDS: readonly string[] = [
  "to",
  "recipient",
  "recipients",
  "recipientemail",
  "recipientemails",
  "email",
  "emails",
  "cc",
  "bcc",
  "replyto",
  "attendees",
  "invitees",
  "command",
  "cmd",
  "script",
  "url",
  "urls",
  "link",
  "href",
  "host",
  "hostname",
  "domain",
  "origin",
  "endpoint",
  "path",
  "paths",
  "filepath",
  "file",
  "filename",
  "directory",
  "dir",
];

/** Field name → the stem of its label under "client.argument.". */
const WORDING: Readonly<Record<string, string>> = {
  to: "to",
  cc: "copyTo",
  bcc: "hiddenCopyTo",
  from: "from",
  recipient: "recipient",
  recipients: "recipients",
  subject: "subject",
  body: "message",
  content: "content",
  text: "text",
  message: "message",
  url: "address",
  path: "file",
  command: "command",
  cwd: "workingFolder",
  query: "search",
  tool: "appAction",
  arguments: "details",
  args: "details",
  parameters: "details",
  old_text: "textToReplace",
  new_text: "replacementText",
  time_min: "from",
  time_max: "until",
  start_datetime: "starts",
  start_time: "starts",
  end_datetime: "ends",
  end_time: "ends",
  calendar_id: "calendar",
  event_id: "event",
  summary: "title",
  title: "title",
  description: "description",
  location: "location",
  attendees: "guests",
  timezone: "timeZone",
  max_results: "limit",
  file_id: "file",
  folder_id: "folder",
  repo: "repository",
  owner: "owner",
  button: "button",
};

const ISO_DATE_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(:\d{2}(\.\d+)?)?(Z|[+-]\d{2}:?\d{2})?$/;

type Fields = Record<string, unknown>;

function isFields(value: unknown): value is Fields {
  return value !== null && typeof value === "object" && !Array.isArray(value);
}

/** "SEND_EMAIL" or "send-email" → "Send email". */
export function asSentence(text: string): string {
  const words = text.replace(/[_-]+/g, " ").replace(/\s+/g, " ").trim().toLowerCase();
  return words.charAt(0).toUpperCase() + words.slice(1);
}

/** "maxResults" or "page.size" → "Max results", "Page size". */
export function keyAsSentence(key: string): string {
  const spaced = key
    .replace(/([a-z0-9])([A-Z])/g, "$1 $2")
    .replace(/[_.:/-]+/g, " ")
    .trim()
    .toLowerCase();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

const comparable = (key: string) => key.toLowerCase().replace(/[_-]/g, "");

function leadingRank(key: string): number {
  const rank = LEADING_FIELDS.indexOf(comparable(key));
  return rank === -1 ? LEADING_FIELDS.length : rank;
}

/** The object's shown fields: hidden ones removed, leading ones first, the rest alphabetically. */
export function orderedFields(fields: Fields): [string, unknown][] {
  return Object.entries(fields)
    .filter(([key]) => !HIDDEN_FIELDS.has(key))
    .sort(([a], [b]) => leadingRank(a) - leadingRank(b) || (a < b ? -1 : a > b ? 1 : 0));
}

function fieldLabel(key: string): string {
  const stem = Object.hasOwn(WORDING, key.toLowerCase()) ? WORDING[key.toLowerCase()] : undefined;
  return stem === undefined ? keyAsSentence(key) : t(`client.argument.${stem}` as MessageKey);
}

function stringValue(text: string): string {
  if (text === "") return t("client.argument.emptyText");
  if (!ISO_DATE_TIME.test(text)) return text;
  const date = new Date(text);
  if (Number.isNaN(date.getTime())) return text;
  return localization.formatDate(date, { dateStyle: "medium", timeStyle: "short" });
}

function scalarValue(value: unknown): string {
  if (value === null || value === undefined) return t("client.argument.none");
  if (typeof value === "boolean") return t(value ? "client.argument.yes" : "client.argument.no");
  if (typeof value === "string") return stringValue(value);
  return String(value);
}

function rowsOf(value: unknown, labels: readonly string[], rows: ArgumentRow[]): void {
  const label = labels.length === 0 ? t("client.argument.details") : labels.join(" · ");
  if (Array.isArray(value)) {
    if (value.length === 0) return void rows.push({ label, value: t("client.argument.noItems") });
    const prefix = labels.length === 0 ? [label] : labels;
    value.forEach((item, index) => rowsOf(item, [...prefix, String(index + 1)], rows));
    return;
  }
  if (!isFields(value)) return void rows.push({ label, value: scalarValue(value) });
  const fields = orderedFields(value);
  if (fields.length === 0) return void rows.push({ label, value: t("client.argument.noDetails") });
  for (const [key, member] of fields) {
    if (key === "tool" && typeof member === "string") {
      rows.push({ label: [...labels, fieldLabel(key)].join(" · "), value: asSentence(member) });
    } else {
      rowsOf(member, [...labels, fieldLabel(key)], rows);
    }
  }
}

/** The rows of a tool input; a missing input or an empty object gives none. */
export function toolArguments(input: unknown): ArgumentRow[] {
  if (input === undefined || input === null) return [];
  if (isFields(input) && orderedFields(input).length === 0) return [];
  const rows: ArgumentRow[] = [];
  rowsOf(input, [], rows);
  return rows;
}
