import { useState } from "react";
import { t } from "@lumaro/localization";
import { previewLine, shownResult } from "../../../lib/chat/step-results";
import { expandedStepText, stepStatus, type Step } from "../../../lib/chat/steps";
import { LabelText } from "../LabelText";

const RESULT_CLASS =
  "mt-1 max-h-64 overflow-auto rounded-lg bg-muted px-3 py-2 font-mono text-[12px] whitespace-pre-wrap";

function StepRow({ step }: { step: Step }) {
  const status = stepStatus(step);
  const preview = step.phase === "done" ? previewLine(step.result) : undefined;
  return (
    <li className="flex flex-col py-1" data-step-phase={step.phase}>
      <span className="flex flex-wrap items-baseline gap-x-2">
        <LabelText text={expandedStepText(step)} />
        {status !== undefined && <span className="text-[12px] text-muted-foreground">{status}</span>}
      </span>
      {preview !== undefined && <span className="truncate text-[12px] text-muted-foreground">{preview}</span>}
    </li>
  );
}

function Problems({ step }: { step: Step }) {
  if (!step.problems || step.problems.length === 0) return null;
  return (
    <div className="text-[13px]">
      {step.phase !== "failed" && <p className="font-medium">{t("tool.step.earlierAttempts")}</p>}
      <ul className="list-disc ps-5">
        {step.problems.map((problem) => (
          <li key={problem.text}>
            {problem.text}
            {problem.count > 1 && (
              <span className="ms-1 text-muted-foreground">
                {t("tool.step.problemCount", { count: problem.count })}
              </span>
            )}
          </li>
        ))}
      </ul>
    </div>
  );
}

function SingleStep({ step }: { step: Step }) {
  const [shown, setShown] = useState(false);
  const result = step.result === undefined ? undefined : shownResult(step.result);
  return (
    <div className="flex flex-col gap-1.5">
      <Problems step={step} />
      {result !== undefined && step.phase === "failed" && (
        <>
          <button
            type="button"
            aria-expanded={shown}
            className="w-fit cursor-pointer border-0 bg-transparent p-0 text-[12px] text-muted-foreground underline"
            onClick={() => setShown(!shown)}
          >
            {t(shown ? "tool.step.hideDetails" : "tool.step.showDetails")}
          </button>
          {shown && <pre className={RESULT_CLASS}>{result}</pre>}
        </>
      )}
      {result !== undefined && step.phase !== "failed" && <pre className={RESULT_CLASS}>{result}</pre>}
    </div>
  );
}

/** The expanded part of a tool group: every step, or everything about its one step. */
export function StepDetails({ steps }: { steps: readonly Step[] }) {
  if (steps.length === 1) return <SingleStep step={steps[0]!} />;
  return (
    <ul className="text-[13px]">
      {steps.map((step) => (
        <StepRow key={step.id} step={step} />
      ))}
    </ul>
  );
}
