import { t } from "@lumaro/localization";
import type { Frequency, RepeatChoice } from "../../lib/scheduled/cron";
import { weekdayName } from "../../lib/scheduled/sentences";

export const FIELD_CLASS =
  "w-full rounded-lg border border-border bg-background px-2.5 py-1.5 text-[13px] text-foreground disabled:opacity-60";
export const LABEL_CLASS = "grid gap-1 text-[12px] font-medium text-muted-foreground";

const FREQUENCIES: readonly Frequency[] = ["daily", "weekly", "monthly", "custom"];
const DAYS = [0, 1, 2, 3, 4, 5, 6];

/** How often and when a schedule repeats; every change goes to `onChange`. */
export function RepeatFields({ value, onChange }: { value: RepeatChoice; onChange(next: RepeatChoice): void }) {
  const change = (patch: Partial<RepeatChoice>) => onChange({ ...value, ...patch });
  const toggle = (day: number) =>
    change({
      weekdays: value.weekdays.includes(day) ? value.weekdays.filter((d) => d !== day) : [...value.weekdays, day],
    });
  return (
    <div className="grid gap-3" data-testid="repeat-fields">
      <label className={LABEL_CLASS}>
        {t("scheduled.frequency")}
        <select
          className={FIELD_CLASS}
          value={value.frequency}
          onChange={(event) => change({ frequency: event.target.value as Frequency })}
        >
          {FREQUENCIES.map((frequency) => (
            <option key={frequency} value={frequency}>
              {t(`scheduled.frequency.${frequency}`)}
            </option>
          ))}
        </select>
      </label>
      {value.frequency === "weekly" && (
        <label className={LABEL_CLASS}>
          {t("scheduled.day")}
          <select
            className={FIELD_CLASS}
            value={value.weekday}
            onChange={(event) => change({ weekday: Number(event.target.value) })}
          >
            {DAYS.map((day) => (
              <option key={day} value={day}>
                {weekdayName(day, "long")}
              </option>
            ))}
          </select>
        </label>
      )}
      {value.frequency === "monthly" && (
        <label className={LABEL_CLASS}>
          {t("scheduled.dayOfMonth")}
          <select
            className={FIELD_CLASS}
            value={value.dayOfMonth}
            onChange={(event) => change({ dayOfMonth: Number(event.target.value) })}
          >
            {Array.from({ length: 31 }, (_, index) => index + 1).map((day) => (
              <option key={day} value={day}>
                {day}
              </option>
            ))}
          </select>
        </label>
      )}
      {value.frequency === "custom" && (
        <fieldset className="m-0 grid gap-1 border-0 p-0">
          <legend className="mb-1 text-[12px] font-medium text-muted-foreground">{t("scheduled.days")}</legend>
          <div className="flex gap-1">
            {DAYS.map((day) => (
              <button
                key={day}
                type="button"
                aria-pressed={value.weekdays.includes(day)}
                aria-label={weekdayName(day, "long")}
                className="size-8 cursor-pointer rounded-full border border-border bg-background text-[12px] aria-pressed:bg-primary aria-pressed:text-primary-foreground"
                onClick={() => toggle(day)}
              >
                {weekdayName(day, "narrow")}
              </button>
            ))}
          </div>
        </fieldset>
      )}
      <label className={LABEL_CLASS}>
        {t("scheduled.time")}
        <input
          type="time"
          className={FIELD_CLASS}
          value={value.time}
          onChange={(event) => change({ time: event.target.value })}
        />
      </label>
    </div>
  );
}

/** The form's sentence about what happens next, or its error. */
export function SchedulePreview({ text, error }: { text: string; error: string | null }) {
  return (
    <p
      className={`m-0 text-[12px] ${error === null ? "text-muted-foreground" : "text-destructive"}`}
      role={error === null ? undefined : "alert"}
      data-testid="schedule-preview"
    >
      {error ?? text}
    </p>
  );
}
