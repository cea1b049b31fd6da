import { useState } from "react";
import type { Goal } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useAgentDisplayName } from "../../hooks/useAgentDisplayName";
import type { GoalCategoryId } from "../../lib/goals/categories";
import { useGoals } from "../../lib/goals/queries";
import { GoalComposer } from "./GoalComposer";
import { GoalIdeas } from "./GoalIdeas";
import { GoalRow } from "./GoalRow";
import { useStartGoal, type PendingGoal } from "./useStartGoal";

export const VISIBLE_GOALS = 5;
const SECTION_TITLE = "mt-6 mb-2 text-[14px] font-semibold";

function PendingRow({ entry, name }: { entry: PendingGoal; name: string }) {
  return (
    <li className="grid rounded-lg px-2 py-2" data-testid="goal-pending">
      <span className="text-[14px] font-medium">{entry.title}</span>
      <span className="animate-pulse text-[12px] text-muted-foreground">{t("goals.pending", { name })}</span>
    </li>
  );
}

function GoalLists({
  goals,
  pending,
  name,
}: {
  goals: readonly Goal[];
  pending: readonly PendingGoal[];
  name: string;
}) {
  const [allActive, setAllActive] = useState(false);
  const [showDone, setShowDone] = useState(false);
  const active = goals.filter((goal) => goal.status === "active");
  const done = goals.filter((goal) => goal.status === "done");
  const shown = allActive ? active : active.slice(0, VISIBLE_GOALS);
  return (
    <>
      <section data-testid="goals-active">
        {done.length > 0 && <h2 className={SECTION_TITLE}>{t("goals.inProgress")}</h2>}
        <ul className="m-0 grid list-none gap-0.5 p-0">
          {pending.map((entry) => (
            <PendingRow key={entry.key} entry={entry} name={name} />
          ))}
          {shown.map((goal) => (
            <GoalRow key={goal.id} goal={goal} />
          ))}
        </ul>
        {shown.length < active.length && (
          <button type="button" className={`${SECONDARY_BUTTON_CLASS} mt-2`} onClick={() => setAllActive(true)}>
            {t("goals.showMore")}
          </button>
        )}
      </section>
      {done.length > 0 && !showDone && (
        <button type="button" className={`${SECONDARY_BUTTON_CLASS} mt-4`} onClick={() => setShowDone(true)}>
          {t("goals.showDone", { count: done.length })}
        </button>
      )}
      {showDone && (
        <section data-testid="goals-done">
          <h2 className={SECTION_TITLE}>{t("goals.done")}</h2>
          <ul className="m-0 grid list-none gap-0.5 p-0">
            {done.map((goal) => (
              <GoalRow key={goal.id} goal={goal} />
            ))}
          </ul>
        </section>
      )}
    </>
  );
}

export function GoalsScreen() {
  const name = useAgentDisplayName();
  const goals = useGoals();
  const [picked, setPicked] = useState<GoalCategoryId | null>(null);
  const { start, pending } = useStartGoal(goals.data);
  const begin = (title: string, category: GoalCategoryId) => start.mutate({ title, category });

  let body;
  if (goals.isPending) {
    body = (
      <div className="grid gap-2" data-testid="goals-loading">
        {[0, 1, 2].map((index) => (
          <div key={index} className="h-14 animate-pulse rounded-lg bg-muted" />
        ))}
      </div>
    );
  } else if (goals.isError) {
    body = (
      <StatePlaceholder
        alert
        title={t("goals.loadFailed")}
        detail={t("goals.loadFailedDetail")}
        actionLabel={t("goals.retry")}
        onAction={() => void goals.refetch()}
      />
    );
  } else {
    body = (
      <>
        {goals.data.length === 0 && pending.length === 0 ? (
          <StatePlaceholder title={t("goals.empty.title")} detail={t("goals.empty.detail", { name })} />
        ) : (
          <GoalLists goals={goals.data} pending={pending} name={name} />
        )}
        <GoalIdeas picked={picked} onPick={setPicked} onStart={begin} disabled={start.isPending} />
      </>
    );
  }

  return (
    <div className="flex h-full min-h-0 flex-col" data-testid="screen-goals">
      <div className="min-h-0 flex-1 overflow-y-auto">
        <div className="mx-auto max-w-[720px] p-6">
          <header className="mb-4">
            <h1 className="m-0 text-[22px] font-semibold">{t("web.pageTitle.goals")}</h1>
            <p className="m-0 text-[13px] text-muted-foreground">{t("goals.subtitle")}</p>
          </header>
          {body}
        </div>
      </div>
      <footer className="mx-auto w-full max-w-[720px] px-6 pb-4">
        <GoalComposer
          category={picked}
          disabled={start.isPending}
          onSend={(title) => begin(title, picked ?? "other")}
        />
      </footer>
    </div>
  );
}
