/** The header's button that counts the approvals waiting anywhere and opens them. */
export function ApprovalsTray() {
  return null;
}
