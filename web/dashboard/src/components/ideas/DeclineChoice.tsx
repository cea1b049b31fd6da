import { X } from "lucide-react";
import type { Idea } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { DECLINE_REASONS, type DeclineReason, type IdeaActions } from "./useIdeaActions";

const REASON_KEYS = {
  not_relevant: "ideas.reason.notRelevant",
  already_done: "ideas.reason.alreadyDone",
  not_now: "ideas.reason.notNow",
} as const;

/** "Why not?": snooze for now, dismiss with or without a reason, or keep the idea. */
export function DeclineChoice({ idea, actions, onClose }: { idea: Idea; actions: IdeaActions; onClose: () => void }) {
  const onChoose = (reason: DeclineReason | null) => {
    onClose();
    actions.decline.mutate({ idea, reason });
  };
  return (
    <div
      role="group"
      aria-label={t("ideas.decline.label", { title: idea.title })}
      className="mt-2 grid gap-2 rounded-lg border border-border p-2"
    >
      <div className="flex items-center justify-between">
        <span className="text-[13px] font-medium">{t("ideas.decline.title")}</span>
        <button type="button" className={ICON_BUTTON_CLASS} aria-label={t("ideas.decline.keep")} onClick={onClose}>
          <X className="size-4" aria-hidden />
        </button>
      </div>
      <div className="flex flex-wrap gap-1.5">
        {DECLINE_REASONS.map((reason) => (
          <button key={reason} type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => onChoose(reason)}>
            {t(REASON_KEYS[reason])}
          </button>
        ))}
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => onChoose(null)}>
          {t("ideas.dismiss")}
        </button>
      </div>
    </div>
  );
}
