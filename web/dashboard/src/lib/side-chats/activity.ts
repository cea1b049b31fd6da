/** The mark beside a side chat in the sidebar: what most needs the user's eye. */
export type SideChatActivity = "needs-you" | "working" | "unread" | null;

export interface SideChatState {
  readonly pendingApproval: boolean;
  readonly working: boolean;
  readonly unread: boolean;
}

export function sideChatActivity(state: SideChatState): SideChatActivity {
  if (state.pendingApproval) return "needs-you";
  if (state.working) return "working";
  if (state.unread) return "unread";
  return null;
}
