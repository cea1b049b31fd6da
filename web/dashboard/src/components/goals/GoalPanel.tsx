import { Pencil } from "lucide-react";
import { useState } from "react";
import { toast } from "sonner";
import type { Goal, UpdateGoalInput } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ConfirmDialog, ICON_BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useAgentDisplayName } from "../../hooks/useAgentDisplayName";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { categoryLabel, categoryOf } from "../../lib/goals/categories";
import { editableSteps, planSteps, togglePlanStep } from "../../lib/goals/plan";
import { useDeleteGoal, useGoals, useUpdateGoal } from "../../lib/goals/queries";
import { GoalChipText, GoalIcon, ProgressBar } from "./GoalBadge";
import { GoalCheckbox } from "./GoalCheckbox";
import { GoalText } from "./GoalText";
import { PlanEditor } from "./PlanEditor";
import { TitleEditor } from "./TitleEditor";
import { useSideChatAction } from "../side-chats/useSideChats";
import { useGoalStanding } from "./useGoalStanding";

function timeline(goal: Goal): string {
  const updated = formatRelativeTime(goal.updated_at);
  const created = formatRelativeTime(goal.created_at);
  return goal.status === "done" && goal.completed_at !== null
    ? t("goals.panel.timelineDone", { done: formatRelativeTime(goal.completed_at), updated, created })
    : t("goals.panel.timeline", { updated, created });
}

/** "Talk it over": the goal's own chat, or a new side chat about it. */
function useTalkItOver(goal: Goal) {
  const sideChat = useSideChatAction();
  return () =>
    void sideChat.run(
      goal.chat_id !== null
        ? { chatId: goal.chat_id }
        : { text: t("goals.panel.talkText", { title: goal.title, id: goal.id }) },
    );
}

function GoalPlan({ goal, save }: { goal: Goal; save: (patch: UpdateGoalInput, done?: () => void) => void }) {
  const name = useAgentDisplayName();
  const [editing, setEditing] = useState(false);
  const steps = planSteps(goal.plan);
  if (editing) {
    return (
      <PlanEditor
        initial={editableSteps(goal.plan)}
        saving={false}
        onCancel={() => setEditing(false)}
        onSave={(plan) => save({ plan }, () => setEditing(false))}
      />
    );
  }
  return (
    <>
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setEditing(true)}>
        {t(goal.plan === null ? "goals.panel.writePlan" : "goals.panel.editPlan")}
      </button>
      {goal.plan === null && (
        <p className="m-0 text-[13px] text-muted-foreground">{t("goals.panel.noPlan", { name })}</p>
      )}
      {goal.plan !== null && steps.length === 0 && <GoalText text={goal.plan} />}
      {steps.length > 0 && (
        <ul className="m-0 grid list-none gap-1 p-0" data-testid="goal-plan">
          {steps.map((step, index) => (
            <li key={index}>
              <label className="flex items-start gap-2 text-[13px]">
                <input
                  type="checkbox"
                  checked={step.done}
                  onChange={() => save({ plan: togglePlanStep(goal.plan!, index) })}
                />
                <span className={step.done ? "text-muted-foreground line-through" : ""}>{step.text}</span>
              </label>
            </li>
          ))}
        </ul>
      )}
    </>
  );
}

function GoalDetails({ goal }: { goal: Goal }) {
  const name = useAgentDisplayName();
  const panel = useSidePanel();
  const standing = useGoalStanding(goal);
  const update = useUpdateGoal();
  const remove = useDeleteGoal();
  const [editingTitle, setEditingTitle] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const talk = useTalkItOver(goal);
  const category = categoryOf(goal.category);
  const save = (patch: UpdateGoalInput, done?: () => void) =>
    update.mutate(
      { id: goal.id, patch },
      { onSuccess: () => done?.(), onError: () => toast.error(t("goals.saveFailed")) },
    );
  return (
    <div className="grid gap-3" data-testid="goal-panel">
      <div className="flex items-center gap-2">
        <GoalCheckbox goal={goal} />
        {editingTitle ? (
          <TitleEditor
            title={goal.title}
            onClose={() => setEditingTitle(false)}
            onSave={(title) => save({ title }, () => setEditingTitle(false))}
          />
        ) : (
          <>
            <h3 className="m-0 flex-1 text-[16px] font-semibold">{goal.title}</h3>
            <button
              type="button"
              className={ICON_BUTTON_CLASS}
              aria-label={t("goals.panel.editTitle")}
              onClick={() => setEditingTitle(true)}
            >
              <Pencil className="size-4" aria-hidden />
            </button>
          </>
        )}
      </div>
      <div className="flex items-center gap-2 text-[12px]">
        <GoalIcon goal={goal} />
        <span>{category === null ? t("goals.genericLabel") : categoryLabel(category.id)}</span>
        <GoalChipText chip={standing.chip} />
      </div>
      {goal.detail !== null && <GoalText text={goal.detail} />}
      {standing.progress.total > 0 && (
        <div className="grid gap-1">
          <span className="text-[12px] text-muted-foreground">
            {t("goals.panel.progress", { done: standing.progress.done, total: standing.progress.total })}
          </span>
          <ProgressBar {...standing.progress} />
        </div>
      )}
      <section className="grid gap-1.5">
        <h4 className="m-0 text-[13px] font-semibold">{t("goals.panel.plan")}</h4>
        <GoalPlan goal={goal} save={save} />
      </section>
      <p className="m-0 text-[12px] text-muted-foreground">{timeline(goal)}</p>
      <div className="flex gap-1.5">
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={talk}>
          {t("goals.panel.talk")}
        </button>
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setConfirming(true)}>
          {t("goals.panel.delete")}
        </button>
      </div>
      <ConfirmDialog
        open={confirming}
        title={t("goals.panel.delete")}
        detail={t("goals.panel.deleteConfirm", { name, title: goal.title })}
        cancelLabel={t("goals.panel.cancel")}
        confirmLabel={t("goals.panel.delete")}
        confirmDisabled={remove.isPending}
        onCancel={() => setConfirming(false)}
        onConfirm={() =>
          remove.mutate(goal.id, {
            onSuccess: () => {
              setConfirming(false);
              panel.close();
            },
            onError: () => toast.error(t("goals.deleteFailed")),
          })
        }
      />
    </div>
  );
}

/** One goal in the side panel. */
export function GoalPanel({ goalId }: { goalId: string }) {
  const goals = useGoals();
  const goal = goals.data?.find((candidate) => candidate.id === goalId);
  return (
    <div className="grid gap-2">
      {goals.isPending ? (
        <p className="m-0 text-[13px] text-muted-foreground">{t("goals.panel.loading")}</p>
      ) : goal === undefined ? (
        <p className="m-0 text-[13px] text-muted-foreground">{t("goals.panel.gone")}</p>
      ) : (
        <GoalDetails goal={goal} />
      )}
    </div>
  );
}
