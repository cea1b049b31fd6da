import { t } from "@lumaro/localization";
import {
  GOAL_CATEGORIES,
  categoryLabel,
  goalSuggestions,
  shownCategory,
  type GoalCategoryId,
} from "../../lib/goals/categories";
import { useGoalSuggestions } from "../../lib/goals/queries";
import { CATEGORY_ICONS } from "./GoalBadge";

/** "Ideas to start from": a toggle per kind of goal and up to five suggestions of the one shown. */
export function GoalIdeas({
  picked,
  onPick,
  onStart,
  disabled,
}: {
  picked: GoalCategoryId | null;
  onPick: (category: GoalCategoryId | null) => void;
  onStart: (title: string, category: GoalCategoryId) => void;
  disabled: boolean;
}) {
  const personal = useGoalSuggestions().data ?? [];
  const category = shownCategory(picked, personal);
  return (
    <section className="mt-6 grid gap-2" data-testid="goal-ideas">
      <h2 className="m-0 text-[14px] font-semibold">{t("goals.ideas.title")}</h2>
      <div role="group" aria-label={t("goals.ideas.kinds")} className="flex flex-wrap gap-1.5">
        {GOAL_CATEGORIES.map((entry) => {
          const Icon = CATEGORY_ICONS[entry.id];
          const pressed = entry.id === category;
          return (
            <button
              key={entry.id}
              type="button"
              aria-pressed={pressed}
              className="flex cursor-pointer items-center gap-1 rounded-full border border-border bg-transparent px-2.5 py-1 text-[12px] aria-pressed:bg-accent"
              onClick={() => onPick(picked === entry.id ? null : entry.id)}
            >
              <Icon className="size-3.5" style={{ color: entry.colour }} aria-hidden />
              {categoryLabel(entry.id)}
            </button>
          );
        })}
      </div>
      <ul className="m-0 grid list-none gap-1 p-0">
        {goalSuggestions(category, personal).map((suggestion) => (
          <li key={suggestion.id}>
            <button
              type="button"
              disabled={disabled}
              className="grid w-full cursor-pointer rounded-lg border border-border bg-transparent px-3 py-2 text-left text-inherit hover:bg-accent disabled:opacity-60"
              onClick={() => onStart(suggestion.title, category)}
            >
              <span className="text-[13px]">
                {suggestion.title}
                {suggestion.personal && (
                  <span className="ml-2 text-[11px] text-primary">{t("goals.ideas.forYou")}</span>
                )}
              </span>
              {suggestion.detail !== null && (
                <span className="text-[12px] text-muted-foreground">{suggestion.detail}</span>
              )}
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}
