import { X } from "lucide-react";
import { useState } from "react";
import type { Idea } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";
import { DeclineChoice } from "./DeclineChoice";
import type { IdeaActions } from "./useIdeaActions";

/** A further idea: pressing it starts it; the small cross declines it. */
export function IdeaRow({ idea, actions }: { idea: Idea; actions: IdeaActions }) {
  const [declining, setDeclining] = useState(false);
  const starting = actions.start.isPending && actions.start.variables?.id === idea.id;
  return (
    <li data-testid="idea-row" data-idea={idea.id}>
      <div className="flex items-start gap-2">
        <button
          type="button"
          className="grid min-w-0 flex-1 cursor-pointer rounded-lg border-0 bg-transparent px-2 py-1.5 text-left text-inherit hover:bg-accent disabled:opacity-60"
          disabled={starting}
          onClick={() => actions.start.mutate(idea)}
        >
          <span className="text-[13px] font-medium">
            <span aria-hidden>{idea.emoji}</span> {idea.title}
          </span>
          <span className="line-clamp-2 text-[12px] text-muted-foreground">{idea.detail}</span>
        </button>
        <button
          type="button"
          className={ICON_BUTTON_CLASS}
          title={t("ideas.notInterested")}
          aria-label={t("ideas.notInterestedNamed", { title: idea.title })}
          onClick={() => setDeclining(true)}
        >
          <X className="size-4" aria-hidden />
        </button>
      </div>
      {declining && <DeclineChoice idea={idea} actions={actions} onClose={() => setDeclining(false)} />}
    </li>
  );
}
