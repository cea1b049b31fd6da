import { useMemo } from "react";
import type { Approval } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useApprovalApp, useWaitingApprovals } from "../../hooks/approvals";
import { summarizeApproval } from "../../lib/approvals/presentation";
import { standingChoices } from "../../lib/approvals/standing";
import { lowerFirst } from "../../lib/chat/label-subjects";
import { ApprovalDetails } from "./ApprovalDetails";
import { ApprovalIcon } from "./ApprovalIcon";
import { CARD_CLASS, DecisionButtons, ExpiryState } from "./ApprovalParts";
import { AlwaysAllow } from "./AlwaysAllow";
import { BrowserHandOver } from "./BrowserHandOver";
import { ManagePermissionsLink } from "./ManagePermissionsLink";
import { useApprovalDecision } from "./useApprovalDecision";
import { LabelText } from "../chat/LabelText";

export interface ToolApprovalProps {
  readonly approvalId: string;
  /** The approval when the caller has it; else it is taken from the waiting approvals. */
  readonly approval?: Approval;
  readonly agentName: string;
  /** Where the approval came from, when that is worth saying. */
  readonly note?: string | null;
}

/** The card that asks the user about one pending (or expired) approval; decided ones show nothing. */
export function ToolApproval({ approvalId, approval: given, agentName, note }: ToolApprovalProps) {
  const listed = useWaitingApprovals().find((item) => item.id === approvalId);
  const approval = given ?? listed;
  if (approval === undefined || (approval.status !== "pending" && approval.status !== "expired")) return null;
  if (approval.tool_name === "browser_hand_over")
    return <BrowserHandOver approval={approval} agentName={agentName} note={note} />;
  return <ApprovalCard approval={approval} agentName={agentName} note={note} />;
}

function ApprovalCard({ approval, agentName, note }: { approval: Approval; agentName: string; note?: string | null }) {
  const app = useApprovalApp(approval.action.app);
  const shown = useMemo(() => summarizeApproval(approval, app ?? null), [approval, app]);
  const actionText = lowerFirst(shown.title);
  const decision = useApprovalDecision(approval, agentName, actionText);
  const choices = useMemo(() => standingChoices(approval.action), [approval.action]);
  const context = [shown.app, shown.account].filter((part) => part !== undefined).join(" · ");

  return (
    <article className={CARD_CLASS} data-testid="tool-approval" data-approval={approval.id}>
      <header className="flex items-start gap-2.5">
        <ApprovalIcon category={shown.category} />
        <div className="flex min-w-0 flex-col gap-0.5">
          <h3 className="m-0 text-[14px] font-semibold break-words">
            <LabelText text={shown.title} />
          </h3>
          {shown.titleFromAgent && (
            <p className="m-0 text-[12px] text-muted-foreground">
              {t("tool.approval.agentWords", { name: agentName })}
            </p>
          )}
          {context !== "" && <p className="m-0 text-[12px] text-muted-foreground">{context}</p>}
        </div>
      </header>
      <ApprovalDetails rows={shown.details} />
      {note && <p className="m-0 text-[12px] text-muted-foreground">{note}</p>}
      <ExpiryState approval={approval}>
        {(expired) =>
          expired ? (
            <>
              <p className="m-0 text-[13px]">{t("tool.approval.expiredDetail", { name: agentName })}</p>
              <ManagePermissionsLink action={approval.action} />
            </>
          ) : (
            <>
              <ManagePermissionsLink action={approval.action} />
              <DecisionButtons
                decision={decision}
                denyLabel={t("approval.deny")}
                approveLabel={t("tool.approval.allowOnce")}
              />
              {choices.length > 0 && (
                <AlwaysAllow
                  choices={choices}
                  agentName={agentName}
                  actionText={actionText}
                  disabled={decision.pending}
                  onAllow={(scope) => decision.answer({ kind: "always", scope })}
                />
              )}
            </>
          )
        }
      </ExpiryState>
    </article>
  );
}
