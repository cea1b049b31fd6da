/** How the Ideas screen lays out the platform's view, and what its parts say. */
import type { Idea, IdeasView } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { formatRelativeTime } from "../chat/time-texts";

export const FEATURED_IDEAS = 3;
export const IDEA_SNOOZE_DAYS = 7;
export const REFRESH_TOO_SOON = "ideas.refresh_too_soon";

export interface IdeasLayout {
  readonly cards: readonly Idea[];
  readonly rows: readonly Idea[];
  readonly inProgress: readonly Idea[];
  readonly done: readonly Idea[];
  readonly empty: boolean;
}

export function ideasLayout(view: IdeasView): IdeasLayout {
  return {
    cards: view.items.slice(0, FEATURED_IDEAS),
    rows: view.items.slice(FEATURED_IDEAS),
    inProgress: view.in_progress,
    done: view.done,
    empty: view.items.length + view.in_progress.length + view.done.length === 0 && !view.refreshing,
  };
}

export type SourceTarget =
  { readonly kind: "goal"; readonly goalId: string } | { readonly kind: "route"; readonly route: string };

/** Where a source of an idea leads: a goal's panel, the conversation at a message, or nowhere. */
export function sourceTarget(source: Idea["sources"][number]): SourceTarget | null {
  switch (source.kind) {
    case "goal":
      return source.ref === null ? null : { kind: "goal", goalId: source.ref };
    case "chat":
      return {
        kind: "route",
        route: source.ref === null ? "/home" : `/home?message=${encodeURIComponent(source.ref)}`,
      };
    case "app":
    case "memory":
      return null;
  }
}

/** The text of a failed refresh: a refusal for asking too soon has its own. */
export function refreshFailureText(error: unknown): string {
  const code = error !== null && typeof error === "object" ? (error as { code?: unknown }).code : undefined;
  return t(code === REFRESH_TOO_SOON ? "ideas.refresh.tooSoon" : "ideas.refresh.failed");
}

/** "Sam is on it · Searching the web…", or since when it started. */
export function inProgressLine(idea: Idea, name: string, step: string | null, now?: number): string {
  if (step !== null) return t("ideas.inProgress.step", { name, step });
  const when = idea.started_at === null ? "" : formatRelativeTime(idea.started_at, now);
  return when === "" ? t("ideas.inProgress.plain", { name }) : t("ideas.inProgress.started", { name, when });
}

export function pitch(view: IdeasView): string {
  return view.refreshing ? t("ideas.pitch.thinking") : t("ideas.pitch.count", { count: view.items.length });
}
