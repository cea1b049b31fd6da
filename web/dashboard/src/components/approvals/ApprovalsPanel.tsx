import { useEffect, useRef } from "react";
import { t } from "@lumaro/localization";
import { useSearchParams } from "../../application/use-navigation";
import { useApprovalClock, useApprovals, useWaitingApprovals } from "../../hooks/approvals";
import { useAgentConfig, useHomeChat } from "../../hooks/platform";
import { askedText } from "../../lib/approvals/origin-texts";
import { agentDisplayName } from "../agent/usePauseAgent";
import { ToolApproval } from "./ToolApproval";

/** The side panel's requests tab: every waiting approval, oldest first, the routed one brought into view. */
export function ApprovalsPanel() {
  const list = useApprovals();
  const approvals = useWaitingApprovals();
  const homeChatId = useHomeChat().data?.chat_id ?? null;
  const agentName = agentDisplayName(useAgentConfig().data);
  const routed = useSearchParams().get("approval");
  const now = useApprovalClock();
  const highlighted = useRef<HTMLLIElement | null>(null);
  const shown = approvals.some((approval) => approval.id === routed);

  useEffect(() => {
    if (shown) highlighted.current?.scrollIntoView?.({ block: "nearest" });
  }, [shown, routed]);

  if (list.isError && approvals.length === 0)
    return <p className="m-0 text-[13px] text-muted-foreground">{t("approvals.loadFailed")}</p>;
  if (approvals.length === 0)
    return list.isPending ? null : <p className="m-0 text-[13px] text-muted-foreground">{t("approvals.empty")}</p>;
  return (
    <ul className="m-0 flex list-none flex-col gap-3 p-0" data-testid="approvals-panel">
      {approvals.map((approval) => {
        const current = approval.id === routed;
        return (
          <li
            key={approval.id}
            ref={current ? highlighted : undefined}
            data-highlighted={current || undefined}
            className={current ? "rounded-xl outline-2 outline-ring outline-offset-2" : undefined}
          >
            <ToolApproval
              approvalId={approval.id}
              approval={approval}
              agentName={agentName}
              note={askedText(approval, homeChatId, now)}
            />
          </li>
        );
      })}
    </ul>
  );
}
