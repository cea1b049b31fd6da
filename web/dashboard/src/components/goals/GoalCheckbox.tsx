import { Check } from "lucide-react";
import { toast } from "sonner";
import type { Goal } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useAgentDisplayName } from "../../hooks/useAgentDisplayName";
import { useUpdateGoal } from "../../lib/goals/queries";

/** The round box that marks a goal done or not done. */
export function GoalCheckbox({ goal }: { goal: Goal }) {
  const name = useAgentDisplayName();
  const update = useUpdateGoal();
  const done = goal.status === "done";
  const toggle = () =>
    update.mutate(
      { id: goal.id, patch: { status: done ? "active" : "done" } },
      {
        onSuccess: () => {
          if (!done) toast(t("goals.doneNotice", { name }), { icon: "🎉" });
        },
        onError: () => toast.error(t("goals.updateFailed")),
      },
    );
  return (
    <button
      type="button"
      role="checkbox"
      aria-checked={done}
      aria-label={t(done ? "goals.markNotDone" : "goals.markDone", { title: goal.title })}
      disabled={update.isPending}
      onClick={(event) => {
        event.stopPropagation();
        toggle();
      }}
      className="grid size-5 flex-none cursor-pointer place-items-center rounded-full border border-border bg-transparent p-0 aria-checked:bg-primary aria-checked:text-primary-foreground"
    >
      {done && <Check className="size-3.5" aria-hidden />}
    </button>
  );
}
