import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import type { Goal } from "@lumaro/client";
import { startGoalText, type GoalCategoryId } from "../../lib/goals/categories";
import { useSideChatAction } from "../side-chats/useSideChats";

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
    // A failure is told by the side-chat action; it only keeps the pending row away here.
    mutationFn: async ({ title, category }: { title: string; category: GoalCategoryId }) => {
      if ((await sideChat.run({ text: startGoalText(title, category) })) === undefined) throw new Error("not started");
    },
    onSuccess: (_, { title }) =>
      setPending((list) => [
        ...list,
        { key: Date.now() + list.length, title, known: new Set((goals ?? []).map((goal) => goal.id)) },
      ]),
  });
  const ids = (goals ?? []).map((goal) => goal.id);
  const waiting = pending.filter((entry) => ids.every((id) => entry.known.has(id)));
  return { start, pending: waiting };
}
