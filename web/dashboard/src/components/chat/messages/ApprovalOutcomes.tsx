import type { Approval } from "@lumaro/client";
import { ApprovalOutcome } from "../../approvals/ApprovalOutcome";

/** One line per decided approval of the group's tool calls. */
export function ApprovalOutcomes({ approvals }: { approvals: readonly Approval[] }) {
  const decided = approvals.filter((approval) => approval.status !== "pending");
  if (decided.length === 0) return null;
  return (
    <div className="flex flex-col gap-1">
      {decided.map((approval) => (
        <ApprovalOutcome key={approval.id} approval={approval} />
      ))}
    </div>
  );
}
