import type { Goal } from "@lumaro/client";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { goalDetailLine } from "../../lib/goals/standing";
import { GoalChipText, GoalIcon, ProgressBar } from "./GoalBadge";
import { GoalCheckbox } from "./GoalCheckbox";
import { useGoalStanding } from "./useGoalStanding";

/** A goal in the list; pressing it opens its panel. */
export function GoalRow({ goal }: { goal: Goal }) {
  const panel = useSidePanel();
  const standing = useGoalStanding(goal);
  return (
    <li
      className="flex items-start gap-2.5 rounded-lg px-2 py-2 hover:bg-accent/50"
      data-testid="goal-row"
      data-goal={goal.id}
    >
      <span className="pt-1">
        <GoalCheckbox goal={goal} />
      </span>
      <GoalIcon goal={goal} />
      <button
        type="button"
        className="grid min-w-0 flex-1 cursor-pointer gap-1 border-0 bg-transparent p-0 text-left text-inherit"
        onClick={() => panel.showItem({ kind: "goal", id: goal.id })}
      >
        <span className="flex items-center gap-2">
          <span className="truncate text-[14px] font-medium">{goal.title}</span>
          <GoalChipText chip={standing.chip} />
        </span>
        <ProgressBar {...standing.progress} />
        <span className="truncate text-[12px] text-muted-foreground" data-testid="goal-detail">
          {goalDetailLine(goal, standing)}
        </span>
      </button>
    </li>
  );
}
