import type { RunSource } from "@lumaro/client";
import { describe, expect, it } from "vitest";
import { originLine } from "./post-origin";

const now = Date.parse("2026-03-10T12:00:00.000Z");
const fiveMinutesAgo = "2026-03-10T11:55:00.000Z";

const cases: { source: RunSource; label: string | null; opensDay: boolean; line: string | null }[] = [
  { source: "check_in", label: null, opensDay: false, line: "5 minutes ago" },
  { source: "check_in", label: "morning", opensDay: true, line: null },
  { source: "chat", label: "chat-7", opensDay: false, line: "link chat-7 · 5 minutes ago" },
  { source: "chat", label: " ", opensDay: false, line: "Side chat · 5 minutes ago" },
  { source: "task", label: null, opensDay: false, line: "Scheduled · 5 minutes ago" },
  { source: "task", label: "Weekly review", opensDay: true, line: "Scheduled · Weekly review" },
  { source: "trigger", label: null, opensDay: false, line: "From a connected app · 5 minutes ago" },
  { source: "trigger", label: "GMAIL_new_message", opensDay: true, line: "From Gmail" },
  { source: "trigger", label: "slack:mention", opensDay: true, line: "From Slack" },
  { source: "trigger", label: "github.push", opensDay: true, line: "From Github" },
  { source: "trigger", label: "notion page", opensDay: true, line: "From Notion" },
  { source: "reminder", label: "water", opensDay: false, line: "Reminder · 5 minutes ago" },
];

describe("the origin line of a post", () => {
  it.each(cases)("$source $label (new day: $opensDay)", ({ source, label, opensDay, line }) => {
    const origin = originLine({ source, label }, fiveMinutesAgo, opensDay, now);
    const text =
      origin === null
        ? null
        : [origin.source?.kind === "side-chat" ? `link ${origin.source.chatId}` : origin.source?.text, origin.time]
            .filter((part) => part != null)
            .join(" · ");
    expect(text).toBe(line);
  });
});
