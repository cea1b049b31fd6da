import {
  Briefcase,
  GraduationCap,
  HeartPulse,
  House,
  PiggyBank,
  Plane,
  Sparkles,
  Target,
  Users,
  type LucideIcon,
} from "lucide-react";
import type { Goal } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { categoryLabel, categoryOf, type GoalCategoryId } from "../../lib/goals/categories";
import { chipText, type GoalChip } from "../../lib/goals/standing";

export const CATEGORY_ICONS: Record<GoalCategoryId, LucideIcon> = {
  health: HeartPulse,
  money: PiggyBank,
  learning: GraduationCap,
  relationships: Users,
  work: Briefcase,
  home: House,
  travel: Plane,
  other: Sparkles,
};

/** The goal's category icon, tinted in its colour; the generic goal icon when it has none. */
export function GoalIcon({ goal }: { goal: Goal }) {
  const category = categoryOf(goal.category);
  const Icon = category === null ? Target : CATEGORY_ICONS[category.id];
  return (
    <span
      className="grid size-7 flex-none place-items-center rounded-lg"
      style={{ backgroundColor: category?.colour ?? "var(--color-muted)" }}
      title={category === null ? t("goals.genericLabel") : categoryLabel(category.id)}
    >
      <Icon className="size-4 text-black/70" aria-hidden />
    </span>
  );
}

export function GoalChipText({ chip }: { chip: GoalChip | null }) {
  if (chip === null) return null;
  return (
    <span className="rounded-full bg-muted px-2 text-[11px] text-muted-foreground" data-chip={chip}>
      {chipText(chip)}
    </span>
  );
}

export function ProgressBar({ done, total }: { done: number; total: number }) {
  if (total === 0) return null;
  return (
    <div
      className="h-1 overflow-hidden rounded-full bg-muted"
      role="progressbar"
      aria-valuenow={done}
      aria-valuemax={total}
    >
      <div className="h-full bg-primary" style={{ width: `${(done / total) * 100}%` }} />
    </div>
  );
}
