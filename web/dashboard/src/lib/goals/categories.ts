/** The kinds of goal: their order, names, colours, icons and fixed suggestions. */
import type { GoalSuggestion } from "@lumaro/client";
import { t, type MessageKey } from "@lumaro/localization";

export const GOAL_CATEGORIES = [
  { id: "health", colour: "#fda4af", icon: "heart-pulse", suggestions: 4 },
  { id: "money", colour: "#6ee7b7", icon: "piggy-bank", suggestions: 4 },
  { id: "learning", colour: "#7dd3fc", icon: "graduation-cap", suggestions: 4 },
  { id: "relationships", colour: "#c4b5fd", icon: "users", suggestions: 4 },
  { id: "work", colour: "#a5b4fc", icon: "briefcase", suggestions: 4 },
  { id: "home", colour: "#fcd34d", icon: "house", suggestions: 4 },
  { id: "travel", colour: "#5eead4", icon: "plane", suggestions: 4 },
  { id: "other", colour: "#d6d3d1", icon: "sparkles", suggestions: 3 },
] as const;

export type GoalCategory = (typeof GOAL_CATEGORIES)[number];
export type GoalCategoryId = GoalCategory["id"];

export const MAXIMUM_SUGGESTIONS = 5;

const key = (category: GoalCategoryId, rest: string) => `goals.category.${category}.${rest}` as MessageKey;

/** The category's name in sentences ("Something else" reads "Other" there). */
export function categoryName(category: GoalCategoryId): string {
  return t(key(category, "name"));
}

/** The category's label on the Goals screen. */
export function categoryLabel(category: GoalCategoryId): string {
  return t(key(category, "label"));
}

export function categoryExamples(category: GoalCategoryId): string[] {
  return [1, 2, 3].map((index) => t(key(category, `example${index}`)));
}

/** The category a goal's free text names, by id, name or label in any case; null for none. */
export function categoryOf(text: string | null): GoalCategory | null {
  const wanted = text?.trim().toLowerCase() ?? "";
  if (wanted === "") return null;
  return (
    GOAL_CATEGORIES.find((category) =>
      [category.id, categoryName(category.id), categoryLabel(category.id)].some(
        (candidate) => candidate.toLowerCase() === wanted,
      ),
    ) ?? null
  );
}

export interface ShownSuggestion {
  readonly id: string;
  readonly title: string;
  readonly detail: string | null;
  readonly personal: boolean;
}

/** The platform's suggestions for the user in this category, then the fixed ones, five at most. */
export function goalSuggestions(category: GoalCategoryId, personal: readonly GoalSuggestion[]): ShownSuggestion[] {
  const entry = GOAL_CATEGORIES.find((candidate) => candidate.id === category)!;
  const own = personal
    .filter((suggestion) => suggestion.category === category)
    .map((suggestion) => ({ id: suggestion.id, title: suggestion.title, detail: suggestion.detail, personal: true }));
  const fixed = Array.from({ length: entry.suggestions }, (_, index) => ({
    id: `${category}-${index + 1}`,
    title: t(key(category, `suggestion${index + 1}`)),
    detail: null,
    personal: false,
  }));
  return [...own, ...fixed].slice(0, MAXIMUM_SUGGESTIONS);
}

/** The category shown first: the user's pick, else that of the first personal suggestion, else the first. */
export function shownCategory(picked: GoalCategoryId | null, personal: readonly GoalSuggestion[]): GoalCategoryId {
  return picked ?? personal[0]?.category ?? GOAL_CATEGORIES[0].id;
}

/** The first message of a new goal's side chat. */
export function startGoalText(title: string, category: GoalCategoryId | null): string {
  return category === null
    ? t("goals.start.text", { title })
    : t("goals.start.textWithCategory", { title, category: categoryName(category) });
}
