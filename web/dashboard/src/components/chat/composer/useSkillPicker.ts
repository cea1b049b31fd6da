import { useQuery } from "@tanstack/react-query";
import { useState, type KeyboardEvent } from "react";
import { useApplicationApi, type InstalledSkill } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { queryKeys } from "../../../lib/query-keys";
import { isComposing } from "./composing";
import { cycleIndex, matchingSkills, skillQuery } from "./skill-query";

export interface SkillPicker {
  readonly open: boolean;
  /** The installed, enabled skills that match, once the list has been read (null before). */
  readonly skills: readonly InstalledSkill[] | null;
  readonly highlight: number;
  /** Handles the picker's keys; true when the key was its own. */
  onKeyDown(event: KeyboardEvent): boolean;
  pick(skill: InstalledSkill): void;
}

/**
 * The list of skills that opens while the whole text is "/" and letters.
 * Escape closes it until the text stops looking like a skill search.
 */
export function useSkillPicker(text: string, enabled: boolean, setText: (text: string) => void): SkillPicker {
  const api = useApplicationApi();
  const query = enabled ? skillQuery(text) : null;
  const [dismissed, setDismissed] = useState(false);
  const [highlight, setHighlight] = useState({ query, index: 0 });
  if (query === null && dismissed) setDismissed(false);
  if (highlight.query !== query) setHighlight({ query, index: 0 });

  const open = query !== null && !dismissed;
  const installed = useQuery({
    queryKey: queryKeys.installedSkills,
    queryFn: ({ signal }) => api.listInstalledSkills({ signal }),
    enabled: open,
    retry: false,
  });
  const settled = installed.isSuccess || installed.isError;
  const skills = open && settled ? matchingSkills(installed.data ?? [], query) : null;
  const count = skills?.length ?? 0;
  const index = Math.min(highlight.index, Math.max(count - 1, 0));

  const pick = (skill: InstalledSkill) => setText(t("chat.composer.skillPrompt", { name: skill.name }));

  const onKeyDown = (event: KeyboardEvent): boolean => {
    if (!open) return false;
    if (event.key === "Escape") {
      setDismissed(true);
      return true;
    }
    if (count === 0) return false;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      setHighlight({ query, index: cycleIndex(index, event.key === "ArrowDown" ? 1 : -1, count) });
      return true;
    }
    const picks = event.key === "Tab" || (event.key === "Enter" && !event.shiftKey && !isComposing(event));
    if (!picks) return false;
    pick(skills![index]!);
    return true;
  };

  return { open, skills, highlight: index, onKeyDown, pick };
}
