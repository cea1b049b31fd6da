/** The line above a post: where it came from and when. */
import type { RunSource } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { isBlank, type PostOrigin } from "./messages";
import { formatRelativeTime } from "./time-texts";

export type OriginSource =
  { readonly kind: "side-chat"; readonly chatId: string } | { readonly kind: "text"; readonly text: string };

export interface OriginLine {
  readonly source: OriginSource | null;
  /** The relative time, absent when the post opens a new day. */
  readonly time: string | null;
}

/** "google_calendar" → "Google", "SLACK:new message" → "Slack". */
export function triggerApp(label: string): string {
  const word = label.trim().split(/[_:.\-\s]/)[0] ?? "";
  return word === "" ? "" : word.charAt(0).toUpperCase() + word.slice(1).toLowerCase();
}

function sourceText(source: RunSource, label: string | null): string | null {
  switch (source) {
    case "chat":
      return t("chat.origin.sideChat");
    case "task":
      return isBlank(label) ? t("thread.source.task") : t("chat.origin.scheduledLabel", { label: label!.trim() });
    case "trigger": {
      const app = isBlank(label) ? "" : triggerApp(label!);
      return app === "" ? t("thread.source.trigger") : t("chat.origin.fromApp", { app });
    }
    case "reminder":
      return t("chat.origin.reminder");
    case "check_in":
    case "job":
      return null;
  }
}

function originSource({ source, label }: PostOrigin): OriginSource | null {
  if (source === "chat" && !isBlank(label)) return { kind: "side-chat", chatId: label!.trim() };
  const text = sourceText(source, label);
  return text === null ? null : { kind: "text", text };
}

/** Nothing at all for a check-in that opens a new day. */
export function originLine(origin: PostOrigin, at: string, opensDay: boolean, now?: number): OriginLine | null {
  const time = opensDay ? null : formatRelativeTime(at, now) || null;
  const source = originSource(origin);
  return source === null && time === null ? null : { source, time };
}
