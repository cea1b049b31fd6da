import { Check, Clock, X } from "lucide-react";
import type { Approval } from "@lumaro/client";
import { LabelText } from "./LabelText";
import { approvalOutcome, type OutcomeMark } from "../../../lib/chat/approval-outcome";

const MARK_ICONS: Readonly<Record<OutcomeMark, typeof Check>> = { approved: Check, denied: X, expired: Clock };

/** One line per decided approval of the group's tool calls. */
export function ApprovalOutcomes({ approvals }: { approvals: readonly Approval[] }) {
  const lines = approvals.map((approval) => ({ id: approval.id, line: approvalOutcome(approval) }));
  if (lines.every(({ line }) => line === null)) return null;
  return (
    <ul className="flex flex-col gap-1 text-[13px] text-muted-foreground">
      {lines.map(({ id, line }) => {
        if (line === null) return null;
        const Icon = MARK_ICONS[line.mark];
        return (
          <li key={id} className="flex items-center gap-1.5" data-outcome={line.mark}>
            <Icon aria-hidden className="size-3.5 flex-none" />
            <span>
              {line.status} · <LabelText text={line.text} />
            </span>
          </li>
        );
      })}
    </ul>
  );
}
