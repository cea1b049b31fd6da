export interface PermissionRequestsProps {
  readonly chatId: string;
  readonly isHome: boolean;
  readonly agentName: string;
}

/** The pending approvals of this conversation, oldest first, above the composer. */
export function PermissionRequests(_props: PermissionRequestsProps) {
  return null;
}
