import { useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi, type Approval } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useRouter } from "../../application/use-navigation";
import { useResolveApproval } from "../../hooks/approvals";
import { permissionsKey } from "../../lib/approvals/cache";
import { undoStandingAllow, type ApprovalAnswer, type StandingAllow } from "../../lib/approvals/decisions";

/**
 * Answers one approval. A standing "allow" is announced with Undo and Manage;
 * the notice outlives the card, which leaves as soon as the answer is taken.
 */
export interface ApprovalDecision {
  readonly pending: boolean;
  readonly error: Error | null;
  answer(answer: ApprovalAnswer): void;
}

export function useApprovalDecision(approval: Approval, agentName: string, actionText: string): ApprovalDecision {
  const resolve = useResolveApproval();
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const router = useRouter();

  const undo = async (standing: StandingAllow) => {
    const outcome = await undoStandingAllow(api, standing, agentName);
    if (!outcome.ok) return void toast.error(outcome.text);
    void queryClient.invalidateQueries({ queryKey: permissionsKey });
    toast(outcome.text);
  };

  const announce = (standing: StandingAllow) => {
    const text =
      standing.kind === "server"
        ? t("tool.approval.allowedServer", { name: agentName, server: standing.server })
        : t("tool.approval.allowedAlways", { name: agentName, action: actionText });
    toast.success(text, {
      action: { label: t("tool.approval.undo"), onClick: () => void undo(standing) },
      cancel: { label: t("tool.approval.manage"), onClick: () => router.push("/config/permissions") },
    });
  };

  return {
    pending: resolve.isPending,
    error: resolve.error,
    answer(answer: ApprovalAnswer) {
      resolve
        .mutateAsync({ approval, answer })
        .then((result) => result.standing && announce(result.standing))
        .catch(() => undefined);
    },
  };
}
