import { X } from "lucide-react";
import { useState } from "react";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, ICON_BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { PLAN_STEP_MAX, writePlan, type PlanStep } from "../../lib/goals/plan";

const INPUT_CLASS = "min-w-0 flex-1 rounded-md border border-border bg-transparent px-2 py-1 text-[13px]";

/** One input per step; saving a plan without any step says so and sends nothing. */
export function PlanEditor({
  initial,
  saving,
  onSave,
  onCancel,
}: {
  initial: readonly PlanStep[];
  saving: boolean;
  onSave: (plan: string) => void;
  onCancel: () => void;
}) {
  const [steps, setSteps] = useState<PlanStep[]>(() =>
    initial.length > 0 ? [...initial] : [{ text: "", done: false }],
  );
  const [needsStep, setNeedsStep] = useState(false);
  const change = (index: number, text: string) =>
    setSteps(steps.map((step, at) => (at === index ? { ...step, text } : step)));
  return (
    <form
      className="grid gap-1.5"
      onSubmit={(event) => {
        event.preventDefault();
        const plan = writePlan(steps);
        if (plan === null) return setNeedsStep(true);
        onSave(plan);
      }}
    >
      {steps.map((step, index) => (
        <div key={index} className="flex items-center gap-1">
          <input
            className={INPUT_CLASS}
            aria-label={t("goals.panel.step", { number: index + 1 })}
            maxLength={PLAN_STEP_MAX}
            value={step.text}
            onChange={(event) => change(index, event.target.value)}
          />
          <button
            type="button"
            className={ICON_BUTTON_CLASS}
            aria-label={t("goals.panel.removeStep", { number: index + 1 })}
            onClick={() => setSteps(steps.filter((_, at) => at !== index))}
          >
            <X className="size-4" aria-hidden />
          </button>
        </div>
      ))}
      {needsStep && (
        <p role="alert" className="m-0 text-[12px] text-destructive">
          {t("goals.panel.needsStep")}
        </p>
      )}
      <div className="flex gap-1.5">
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          onClick={() => setSteps([...steps, { text: "", done: false }])}
        >
          {t("goals.panel.addStep")}
        </button>
        <span className="flex-1" />
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={onCancel}>
          {t("goals.panel.cancel")}
        </button>
        <button type="submit" className={BUTTON_CLASS} disabled={saving}>
          {t("goals.panel.savePlan")}
        </button>
      </div>
    </form>
  );
}
