import { Check, Clock, X } from "lucide-react";
import type { Approval } from "@lumaro/client";
import { localization, t, type MessageKey } from "@lumaro/localization";
import { summarizeApproval } from "../../lib/approvals/presentation";
import { LabelText } from "../chat/LabelText";

const OUTCOMES = {
  approved: { key: "chat.approvalOutcome.approved", Mark: Check },
  denied: { key: "chat.approvalOutcome.denied", Mark: X },
  expired: { key: "chat.approvalOutcome.expired", Mark: Clock },
} as const satisfies Record<string, { key: MessageKey; Mark: unknown }>;

function resolvedTime(resolvedAt: string | null): string | null {
  if (resolvedAt === null) return null;
  const date = new Date(resolvedAt);
  return Number.isNaN(date.getTime()) ? null : localization.formatDate(date, { hour: "numeric", minute: "2-digit" });
}

/** One decided approval under its tool group: "Approved · Send the report, 10:42". */
export function ApprovalOutcome({ approval }: { readonly approval: Approval }) {
  if (approval.status === "pending") return null;
  const { key, Mark } = OUTCOMES[approval.status];
  const title = summarizeApproval(approval).title;
  const time = resolvedTime(approval.resolved_at);
  return (
    <p
      className="m-0 flex items-center gap-1.5 text-[12px] text-muted-foreground"
      data-testid="approval-outcome"
      data-outcome={approval.status}
    >
      <Mark aria-hidden="true" size={12} className="flex-none" />
      <span>
        {t(key)} · <LabelText text={time === null ? title : t("chat.approvalOutcome.withTime", { title, time })} />
      </span>
    </p>
  );
}
