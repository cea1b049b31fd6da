import { useQuery } from "@tanstack/react-query";
import { useApplicationApi, type Goal } from "@lumaro/client";
import { useApprovals } from "../../hooks/approvals";
import { useAgentConfig } from "../../hooks/platform";
import { goalStanding, type GoalStanding } from "../../lib/goals/standing";
import { queryKeys } from "../../lib/query-keys";

/** Where a goal stands, from the approvals waiting, the scheduled jobs and whether the agent is paused. */
export function useGoalStanding(goal: Goal): GoalStanding {
  const api = useApplicationApi();
  const approvals = useApprovals().data ?? [];
  const jobs = useQuery({ queryKey: queryKeys.jobs, queryFn: ({ signal }) => api.listJobs({}, { signal }) }).data ?? [];
  const paused = useAgentConfig().data?.autonomy.paused ?? false;
  return goalStanding(goal, approvals, jobs, paused);
}
