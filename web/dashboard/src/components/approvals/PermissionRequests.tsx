import { useMemo, useState } from "react";
import type { Approval } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useSearchParams } from "../../application/use-navigation";
import { useApprovalApp, useApprovalClock, useConversationApprovals } from "../../hooks/approvals";
import { waitedText } from "../../lib/approvals/expiry";
import { originNote } from "../../lib/approvals/origin-texts";
import { summarizeApproval } from "../../lib/approvals/presentation";
import { ApprovalIcon } from "./ApprovalIcon";
import { ToolApproval } from "./ToolApproval";
import { LabelText } from "../chat/LabelText";

export interface PermissionRequestsProps {
  readonly chatId: string;
  readonly isHome: boolean;
  readonly agentName: string;
}

/** A request folded to one line: its icon, title and how long it has waited. */
function RequestRow({ approval, now, onOpen }: { approval: Approval; now: number; onOpen(): void }) {
  const app = useApprovalApp(approval.action.app);
  const shown = useMemo(() => summarizeApproval(approval, app ?? null), [approval, app]);
  const waited = waitedText(approval.created_at, now);
  const note = originNote(approval);
  return (
    <button
      type="button"
      data-testid="permission-request-row"
      data-approval={approval.id}
      className="flex w-full cursor-pointer items-center gap-2.5 rounded-lg border border-border bg-card px-3 py-2 text-start text-[13px] text-card-foreground hover:bg-accent"
      onClick={onOpen}
    >
      <ApprovalIcon category={shown.category} />
      <span className="min-w-0 flex-1 truncate">
        <LabelText text={shown.title} />
      </span>
      <span className="flex-none text-[12px] text-muted-foreground">
        {note === null ? waited : t("tool.request.noteAndWaited", { note, waited })}
      </span>
    </button>
  );
}

/** The pending approvals of this conversation, oldest first, above the composer. */
export function PermissionRequests({ chatId, isHome, agentName }: PermissionRequestsProps) {
  const approvals = useConversationApprovals(chatId, isHome);
  const routed = useSearchParams().get("approval");
  const [chosen, setChosen] = useState<string | null>(null);
  const now = useApprovalClock();
  const oldest = approvals[0];
  if (oldest === undefined) return null;
  if (approvals.length === 1)
    return <ToolApproval approvalId={oldest.id} approval={oldest} agentName={agentName} note={originNote(oldest)} />;

  const has = (id: string | null) => id !== null && approvals.some((item) => item.id === id);
  const openId = has(chosen) ? chosen : has(routed) ? routed : oldest.id;
  return (
    <section className="flex flex-col gap-2" data-testid="permission-requests">
      <p className="m-0 text-[12px] text-muted-foreground">
        {t("tool.request.waiting", { count: approvals.length, waited: waitedText(oldest.created_at, now) })}
      </p>
      <ul className="m-0 flex list-none flex-col gap-2 p-0">
        {approvals.map((approval) => (
          <li key={approval.id}>
            {approval.id === openId ? (
              <ToolApproval
                approvalId={approval.id}
                approval={approval}
                agentName={agentName}
                note={originNote(approval)}
              />
            ) : (
              <RequestRow approval={approval} now={now} onOpen={() => setChosen(approval.id)} />
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}
