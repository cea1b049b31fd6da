import { t } from "@lumaro/localization";
import { DEFAULT_REPEAT, MONDAY_TO_FRIDAY } from "../../lib/scheduled/cron";
import type { TaskTemplate } from "./TaskForm";

/** The tasks offered to start from when nothing is scheduled. */
export function taskTemplates(): TaskTemplate[] {
  return [
    {
      name: t("scheduled.template.brief.name"),
      prompt: t("scheduled.template.brief.prompt"),
      repeat: { ...DEFAULT_REPEAT, frequency: "custom", time: "08:00", weekdays: MONDAY_TO_FRIDAY },
    },
    {
      name: t("scheduled.template.inbox.name"),
      prompt: t("scheduled.template.inbox.prompt"),
      repeat: { ...DEFAULT_REPEAT, frequency: "weekly", weekday: 1, time: "09:00" },
    },
    {
      name: t("scheduled.template.price.name"),
      prompt: t("scheduled.template.price.prompt"),
      repeat: { ...DEFAULT_REPEAT, frequency: "daily", time: "10:00" },
    },
  ];
}
