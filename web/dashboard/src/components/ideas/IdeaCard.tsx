import { useLayoutEffect, useState } from "react";
import type { Idea } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { DeclineChoice } from "./DeclineChoice";
import { IdeaSources } from "./IdeaSources";
import type { IdeaActions } from "./useIdeaActions";

/** Whether the text is cut by its line clamp, measured again whenever its size changes. */
function useClamped(element: HTMLElement | null, expanded: boolean): boolean {
  const [clamped, setClamped] = useState(false);
  useLayoutEffect(() => {
    if (element === null || expanded) return;
    const measure = () => setClamped(element.scrollHeight > element.clientHeight);
    measure();
    if (typeof ResizeObserver !== "function") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, [element, expanded]);
  return clamped;
}

/** A featured idea: what it is, why, and what to do with it. */
export function IdeaCard({ idea, actions }: { idea: Idea; actions: IdeaActions }) {
  const [expanded, setExpanded] = useState(false);
  const [declining, setDeclining] = useState(false);
  const [detailElement, setDetailElement] = useState<HTMLParagraphElement | null>(null);
  const clamped = useClamped(detailElement, expanded);
  const starting = actions.start.isPending && actions.start.variables?.id === idea.id;
  return (
    <article className="grid gap-1.5 rounded-xl border border-border p-3" data-testid="idea-card" data-idea={idea.id}>
      <h3 className="m-0 flex items-center gap-2 text-[14px] font-semibold">
        <span aria-hidden>{idea.emoji}</span>
        <span>{idea.title}</span>
        {idea.seen_at === null && (
          <span className="rounded-full bg-primary px-1.5 text-[11px] text-primary-foreground">{t("ideas.new")}</span>
        )}
      </h3>
      <IdeaSources idea={idea} />
      <p ref={setDetailElement} className={`m-0 text-[13px] whitespace-pre-wrap ${expanded ? "" : "line-clamp-3"}`}>
        {idea.detail}
      </p>
      {(clamped || expanded) && (
        <button
          type="button"
          className="cursor-pointer justify-self-start border-0 bg-transparent p-0 text-[12px] underline"
          onClick={() => setExpanded(!expanded)}
        >
          {t(expanded ? "ideas.showLess" : "ideas.showMore")}
        </button>
      )}
      <div className="flex flex-wrap gap-1.5">
        <button type="button" className={BUTTON_CLASS} disabled={starting} onClick={() => actions.start.mutate(idea)}>
          {starting ? t("ideas.starting") : t("ideas.doIt")}
        </button>
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => actions.routine.mutate(idea)}>
          {t("ideas.routine")}
        </button>
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setDeclining(true)}>
          {t("ideas.decline")}
        </button>
      </div>
      {declining && <DeclineChoice idea={idea} actions={actions} onClose={() => setDeclining(false)} />}
    </article>
  );
}
