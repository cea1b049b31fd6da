/** What started each run of the home conversation, read from its stored history. */
import type { HistoryMessage } from "@lumaro/client";
import type { RunPrompt } from "./summary";

/** A user message or a helper's results is the prompt of the first run that appears after it. */
export function runPrompts(history: readonly HistoryMessage[]): Map<string, RunPrompt> {
  const prompts = new Map<string, RunPrompt>();
  const seen = new Set<string>();
  let pending: RunPrompt | null = null;
  for (const entry of history) {
    if (entry.role === "user") {
      pending = { kind: "text", text: entry.content };
      continue;
    }
    if (entry.custom_type === "job-result") {
      pending = { kind: "helper-result" };
      continue;
    }
    if (entry.run_id !== null && !seen.has(entry.run_id)) {
      seen.add(entry.run_id);
      if (pending !== null) prompts.set(entry.run_id, pending);
      pending = null;
    }
  }
  return prompts;
}
