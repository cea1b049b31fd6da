import type { Approval } from "@lumaro/client";

const NONE = new Map<string, never>();

/** Tool call id → the id of the pending approval shown in this conversation. */
export function usePendingApprovals(_chatId: string, _isHome: boolean): ReadonlyMap<string, string> {
  return NONE;
}

/** Tool call id → the decided approval of that call in this conversation. */
export function useApprovalDecisions(_chatId: string): ReadonlyMap<string, Approval> {
  return NONE;
}
