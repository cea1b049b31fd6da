import { t } from "@lumaro/localization";
import type { StepLogRun } from "../../lib/activity/live-run-detail";
import { timelineSteps, type TimelinePhase } from "../../lib/activity/timeline";

const PHASE_CLASS: Record<TimelinePhase, string> = {
  running: "text-foreground",
  done: "text-muted-foreground",
  failed: "text-destructive",
  stopped: "text-muted-foreground italic",
};

/** A run's step log: two skeleton lines while it loads, a notice when it cannot. */
export function RunSteps({ detail, failed }: { detail: StepLogRun | undefined; failed: boolean }) {
  if (failed) return <p className="m-0 text-[12px] text-muted-foreground">{t("activity.stepsFailed")}</p>;
  if (detail === undefined) {
    return (
      <div className="grid gap-1.5" data-testid="run-steps-loading" aria-busy="true">
        <div className="h-3 w-3/4 animate-pulse rounded bg-muted" />
        <div className="h-3 w-1/2 animate-pulse rounded bg-muted" />
      </div>
    );
  }
  return (
    <ol className="m-0 grid list-none gap-1 p-0" data-testid="run-steps">
      {timelineSteps(detail, detail.steps).map((step) => (
        <li key={step.id} className={`text-[12px] ${PHASE_CLASS[step.phase]}`} data-phase={step.phase}>
          <span>{step.text}</span>
          {step.note !== undefined && <span className="text-muted-foreground"> · {step.note}</span>}
          {step.result !== undefined && (
            <p className="m-0 line-clamp-3 whitespace-pre-wrap text-muted-foreground">{step.result}</p>
          )}
          {step.problems.map((problem) => (
            <p key={problem.text} className="m-0 text-muted-foreground">
              {problem.count > 1 ? `${problem.text} ×${problem.count}` : problem.text}
            </p>
          ))}
        </li>
      ))}
    </ol>
  );
}
