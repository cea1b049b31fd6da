/** Pieces every approval card shares: the frame, the expiry line and the two answers. */
import type { ReactNode } from "react";
import type { Approval } from "@lumaro/client";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useApprovalClock } from "../../hooks/approvals";
import { errorText } from "../../lib/approvals/decisions";
import { expiryText, isExpired } from "../../lib/approvals/expiry";
import type { ApprovalDecision } from "./useApprovalDecision";

export const CARD_CLASS = "flex flex-col gap-2.5 rounded-xl border border-border bg-card p-3.5 text-card-foreground";

/** The expiry line, then what the caller shows for an expired or a pending request. */
export function ExpiryState({
  approval,
  children,
}: {
  readonly approval: Approval;
  readonly children: (expired: boolean) => ReactNode;
}) {
  const now = useApprovalClock();
  return (
    <>
      <p className="m-0 text-[12px] text-muted-foreground" data-testid="approval-expiry">
        {expiryText(approval, now)}
      </p>
      {children(isExpired(approval, now))}
    </>
  );
}

/** The failure of the last answer, then the refusing and the approving button, both off while one is sent. */
export function DecisionButtons({
  decision,
  denyLabel,
  approveLabel,
}: {
  readonly decision: ApprovalDecision;
  readonly denyLabel: string;
  readonly approveLabel: string;
}) {
  return (
    <>
      {decision.error && (
        <p role="alert" className="m-0 text-[13px] text-destructive">
          {errorText(decision.error)}
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          disabled={decision.pending}
          onClick={() => decision.answer({ kind: "deny" })}
        >
          {denyLabel}
        </button>
        <button
          type="button"
          className={BUTTON_CLASS}
          disabled={decision.pending}
          onClick={() => decision.answer({ kind: "allowOnce" })}
        >
          {approveLabel}
        </button>
      </div>
    </>
  );
}
