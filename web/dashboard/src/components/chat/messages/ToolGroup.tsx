import { useState } from "react";
import { ChevronRight, Hand } from "lucide-react";
import type { Approval } from "@lumaro/client";
import { t } from "@lumaro/localization";
import type { ToolOutcomes, ToolPart } from "../../../lib/chat/messages";
import { groupLine } from "../../../lib/chat/step-groups";
import { foldSteps, stepFailure, stepOf, type StepContext } from "../../../lib/chat/steps";
import { ApprovalOutcomes } from "./ApprovalOutcomes";
import { LabelText } from "../LabelText";
import { ReconnectCards } from "./ReconnectCards";
import { StepDetails } from "./StepDetails";
import { WatchLive } from "./WatchLive";

export interface ToolGroupProps {
  readonly parts: readonly ToolPart[];
  readonly outcomes: ToolOutcomes | undefined;
  readonly context: StepContext;
  readonly decisions: ReadonlyMap<string, Approval>;
  /** The reply is neither completed nor stopped. */
  readonly live: boolean;
  readonly agentName: string;
}

/** Apps whose connection lapsed in one of the failed steps, each once. */
function lapsedApps(parts: readonly ToolPart[]): string[] {
  const apps = parts
    .filter((part) => part.state === "output-error")
    .map((part) => stepFailure((part as { toolMetadata?: unknown }).toolMetadata)?.app)
    .filter((app): app is string => app !== undefined);
  return [...new Set(apps)];
}

/** Consecutive tool calls of a reply: one line, its steps on demand, then what the user may act on. */
export function ToolGroup({ parts, outcomes, context, decisions, live, agentName }: ToolGroupProps) {
  const [open, setOpen] = useState(false);
  const steps = foldSteps(parts.map((part) => stepOf(part, outcomes, context)));
  const line = groupLine(steps);
  const approvals = parts.flatMap((part) => decisions.get(part.toolCallId) ?? []);
  const browsing = live && parts.some((part) => part.toolName.startsWith("browser_"));
  const text = (
    <span className={line.animated ? "animate-pulse" : undefined}>
      <LabelText text={line.text} />
    </span>
  );
  return (
    <div className="flex flex-col gap-2" data-tool-group>
      <div className="flex items-center gap-2 text-[13px] text-muted-foreground">
        {line.expandable ? (
          <button
            type="button"
            aria-expanded={open}
            className="flex cursor-pointer items-center gap-1 border-0 bg-transparent p-0 text-left text-inherit hover:text-foreground"
            onClick={() => setOpen(!open)}
          >
            <ChevronRight
              aria-hidden
              className={`size-3.5 flex-none transition-transform ${open ? "rotate-90" : ""}`}
            />
            {text}
          </button>
        ) : (
          text
        )}
        {line.needsYou && (
          <span className="inline-flex items-center gap-1 rounded-full bg-amber-500/15 px-2 py-0.5 text-[12px] font-medium text-amber-700 dark:text-amber-300">
            <Hand aria-hidden className="size-3" />
            {t("status.needsYou")}
          </span>
        )}
      </div>
      {open && line.expandable && (
        <div className="ms-5">
          <StepDetails steps={steps} />
        </div>
      )}
      {browsing && <WatchLive agentName={agentName} />}
      <ApprovalOutcomes approvals={approvals} />
      <ReconnectCards apps={lapsedApps(parts)} agentName={agentName} />
    </div>
  );
}
