/** One-line previews and short results of tool output. Never throws on agent text. */
import { t, type MessageKey } from "@lumaro/localization";
import { cut } from "./label-subjects";
import { isBlank } from "./messages";

/** Tools whose output is not shown: their label already says what happened. */
const QUIET_TOOLS = new Set([
  "memory_search",
  "current_time",
  "memory_write",
  "memory_read",
  "memory_list",
  "memory_delete",
  "delegate",
  "run_job",
  "stop_helper",
  "schedule_job",
  "cancel_job",
  "set_reminder",
  "update_reminder",
  "cancel_reminder",
  "set_goal",
  "update_goal",
  "complete_goal",
  "suggest_ideas",
  "send_file",
  "publish_app",
  "notify_user",
  "update_plan",
  "write",
  "edit",
]);

/** Tools whose output is shown as a count of the things listed. */
const COUNTED_TOOLS: Readonly<Record<string, MessageKey>> = {
  list_ideas: "web.tools.count.ideas",
  list_goals: "web.tools.count.goals",
  list_jobs: "web.tools.count.jobs",
  list_helpers: "web.tools.count.helpers",
};

/** Lines of the first bulleted list ("- item"); the list ends at the first non-indented line after it. */
function bulletCount(text: string): number {
  let count = 0;
  for (const line of text.split(/\r?\n/)) {
    if (/^-\s+\S/.test(line)) count += 1;
    else if (count > 0 && /^\S/.test(line)) break;
  }
  return count;
}

/** The number of goals in a JSON list, or null when the text does not parse (a preview cut short). */
function jsonCount(text: string): number | null {
  try {
    const value: unknown = JSON.parse(text);
    return Array.isArray(value) ? value.length : null;
  } catch {
    return null;
  }
}

function listedCount(name: string, text: string): number | null {
  if (name === "list_goals" && text.trimStart().startsWith("[")) return jsonCount(text.trim());
  return bulletCount(text);
}

/** What a finished step shows as its result, if anything. */
export function stepResult(name: string, text: string | null | undefined): string | undefined {
  if (isBlank(text) || QUIET_TOOLS.has(name)) return undefined;
  const countKey = Object.hasOwn(COUNTED_TOOLS, name) ? COUNTED_TOOLS[name] : undefined;
  if (!countKey) return text!;
  const count = listedCount(name, text!);
  return count ? t(countKey, { count }) : undefined;
}

/** A result shown in full, within bounds. */
export function shownResult(text: string): string {
  return cut(text, 4000);
}

const SEPARATOR = " · ";

/** The first meaningful line of a tool's output, tidied for a one-line preview. */
export function previewLine(text: string | null | undefined): string | undefined {
  if (text == null) return undefined;
  const untagged = text.replace(/<\/?[A-Za-z][A-Za-z0-9-]*(?:\s[^<>]*)?\/?>/g, "");
  const line = untagged.split(/\r?\n/).find((candidate) => candidate.trim() !== "");
  if (line === undefined) return undefined;
  const preview = line
    .trim()
    .replace(/\b[0-9A-Fa-f]{8,}\b/g, "")
    .replace(/\|[|:\-\s]*/g, SEPARATOR)
    .replace(/(?:\s*·\s*)+/g, SEPARATOR)
    .replace(/^\s*·\s*|\s*·\s*$/g, "")
    .replace(/\s+([.,:;])/g, "$1")
    .replace(/\s+/g, " ")
    .trim();
  return preview === "" ? undefined : preview;
}

/** The short error line of a failed step: its first sentence, without the "[error]" tag and code marks. */
export function errorLine(text: string | null | undefined): string | undefined {
  const preview = previewLine(text);
  if (preview === undefined) return undefined;
  const plain = preview.replace(/^\[error\]\s*/i, "").replaceAll("`", "");
  const sentence = /^(.*?[.!?])\s/s.exec(plain);
  const line = (sentence ? sentence[1]! : plain).trim();
  return line === "" ? undefined : line;
}

export interface Problem {
  readonly text: string;
  readonly count: number;
}

/** Identical error lines counted together, most frequent first. */
export function problemsOf(errors: readonly (string | null | undefined)[]): Problem[] {
  const counts = new Map<string, number>();
  for (const error of errors) {
    const line = errorLine(error);
    if (line !== undefined) counts.set(line, (counts.get(line) ?? 0) + 1);
  }
  return [...counts].map(([text, count]) => ({ text, count })).sort((a, b) => b.count - a.count);
}
