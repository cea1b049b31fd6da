import { Hand } from "lucide-react";
import { t } from "@lumaro/localization";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useWaitingApprovals } from "../../hooks/approvals";

/** The header's button that counts the approvals waiting anywhere and opens them. */
export function ApprovalsTray() {
  const count = useWaitingApprovals().filter((approval) => approval.status === "pending").length;
  const panel = useSidePanel();
  if (count === 0) return null;
  return (
    <button
      type="button"
      data-testid="approvals-tray"
      aria-label={t("chat.approvalsTray.label", { count })}
      className="inline-flex cursor-pointer items-center gap-1.5 rounded-lg border border-border bg-card px-2.5 py-1 text-[13px] font-medium text-card-foreground hover:bg-accent"
      onClick={() => panel.openTab("approvals")}
    >
      <Hand aria-hidden="true" size={14} />
      {t("chat.approvalsTray.title")}
      <span className="rounded-full bg-primary px-1.5 text-[11px] text-primary-foreground">{count}</span>
    </button>
  );
}
