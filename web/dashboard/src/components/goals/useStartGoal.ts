import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import type { Goal } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useSideChatAction } from "../../hooks/useSideChatAction";
import { startGoalText, type GoalCategoryId } from "../../lib/goals/categories";

export interface PendingGoal {
  readonly key: number;
  readonly title: string;
  /** The goal ids listed when it was started: any other id means the agent has set it up. */
  readonly known: ReadonlySet<string>;
}

/** Asking the agent for a new goal in a side chat, with a pending row until a new goal is listed. */
export function useStartGoal(goals: readonly Goal[] | undefined) {
  const sideChat = useSideChatAction();
  const [pending, setPending] = useState<PendingGoal[]>([]);
  const start = useMutation({
    mutationFn: ({ title, category }: { title: string; category: GoalCategoryId }) =>
      sideChat.send(startGoalText(title, category)),
    onSuccess: (_, { title }) =>
      setPending((list) => [
        ...list,
        { key: Date.now() + list.length, title, known: new Set((goals ?? []).map((goal) => goal.id)) },
      ]),
    onError: () => toast.error(t("sideChats.createFailed")),
  });
  const ids = (goals ?? []).map((goal) => goal.id);
  const waiting = pending.filter((entry) => ids.every((id) => entry.known.has(id)));
  return { start, pending: waiting };
}
