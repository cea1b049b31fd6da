import { t } from "@lumaro/localization";
import { POPUP_CLASS } from "@lumaro/ui";
import { ClientLink } from "../../../application/use-navigation";
import type { SkillPicker } from "./useSkillPicker";

export const SKILL_LIST_ID = "composer-skill-list";
export const skillOptionId = (index: number) => `${SKILL_LIST_ID}-${index}`;

/** The skills matching the typed letters, above the message field. */
export function SkillList({ picker }: { readonly picker: SkillPicker }) {
  const { skills, highlight } = picker;
  return (
    <div
      className={`absolute inset-x-0 bottom-full mb-2 max-h-64 overflow-y-auto ${POPUP_CLASS}`}
      data-testid="skill-picker"
    >
      <div className="px-2 pt-1 pb-1.5 text-xs font-medium text-muted-foreground" id={`${SKILL_LIST_ID}-title`}>
        {t("tool.skills.title")}
      </div>
      {skills !== null && skills.length === 0 ? (
        <div className="flex items-center justify-between gap-3 px-2 py-1.5 text-[13px]">
          <span>{t("tool.skills.noMatch")}</span>
          <ClientLink className="font-medium text-accent-brand" href="/apps?tab=skills">
            {t("tool.skills.add")}
          </ClientLink>
        </div>
      ) : (
        <ul role="listbox" id={SKILL_LIST_ID} aria-labelledby={`${SKILL_LIST_ID}-title`} className="m-0 list-none p-0">
          {(skills ?? []).map((skill, index) => (
            // The message field keeps the focus and moves through the options with the keys
            // (aria-activedescendant), so an option itself only needs the pointer.
            // eslint-disable-next-line jsx-a11y/click-events-have-key-events
            <li
              key={skill.id}
              id={skillOptionId(index)}
              role="option"
              aria-selected={index === highlight}
              className="cursor-pointer rounded-lg px-2 py-1.5 text-[13px] aria-selected:bg-accent aria-selected:text-accent-foreground"
              // The field keeps the focus, so that typing goes on after a pick.
              onMouseDown={(event) => event.preventDefault()}
              onClick={() => picker.pick(skill)}
            >
              <div className="font-medium">{skill.name}</div>
              {skill.description ? <div className="truncate text-muted-foreground">{skill.description}</div> : null}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
