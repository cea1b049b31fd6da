import { useState } from "react";
import { Check, ChevronRight, Circle, CircleDot } from "lucide-react";
import { t } from "@lumaro/localization";
import { planProgress, planStepStatus, planSummary, type PlanStep } from "../../../lib/chat/plan";

const STATUS_ICONS = { done: Check, in_progress: CircleDot, pending: Circle } as const;

function Checklist({ steps }: { steps: readonly PlanStep[] }) {
  return (
    <ol className="flex flex-col gap-1 text-[13px]">
      {steps.map((step, index) => {
        const Icon = STATUS_ICONS[step.status];
        return (
          <li key={index} className="flex items-start gap-2" data-plan-status={step.status}>
            <Icon aria-hidden className="mt-0.5 size-3.5 flex-none text-muted-foreground" />
            <span className={step.status === "done" ? "text-muted-foreground line-through" : undefined}>
              <span className="sr-only">{planStepStatus(step.status)}</span>
              {step.title}
            </span>
          </li>
        );
      })}
    </ol>
  );
}

/** The agent's plan: a box with its progress while the reply runs, one line once it has settled. */
export function PlanCard({ steps, live }: { steps: readonly PlanStep[]; live: boolean }) {
  const [open, setOpen] = useState(false);
  if (!live) {
    return (
      <div className="flex flex-col gap-2">
        <button
          type="button"
          aria-expanded={open}
          className="flex w-fit cursor-pointer items-center gap-1 border-0 bg-transparent p-0 text-[13px] text-muted-foreground hover:text-foreground"
          onClick={() => setOpen(!open)}
        >
          <ChevronRight aria-hidden className={`size-3.5 transition-transform ${open ? "rotate-90" : ""}`} />
          {planSummary(steps)}
        </button>
        {open && (
          <div className="ms-5">
            <Checklist steps={steps} />
          </div>
        )}
      </div>
    );
  }
  const progress = planProgress(steps);
  return (
    <section className="flex flex-col gap-2 rounded-xl border border-border bg-card p-3">
      <header className="flex items-baseline justify-between text-[13px]">
        <h3 className="font-medium">{t("tool.plan.title")}</h3>
        <span className="text-muted-foreground">{progress.text}</span>
      </header>
      <progress
        className="h-1 w-full overflow-hidden rounded-full accent-primary"
        value={progress.done}
        max={progress.total}
        aria-label={progress.text}
      />
      <Checklist steps={steps} />
    </section>
  );
}
