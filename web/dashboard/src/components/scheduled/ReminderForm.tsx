import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type Job } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { FormActions } from "@lumaro/ui";
import { DEFAULT_REPEAT, buildRepeat, type RepeatChoice } from "../../lib/scheduled/cron";
import { formRepeat } from "../../lib/scheduled/form-schedule";
import { reminderChange, reminderCreation, type ReminderTiming } from "../../lib/scheduled/reminder-save";
import { schedulePreview } from "../../lib/scheduled/sentences";
import { deviceTimeZone } from "../../lib/scheduled/zones";
import { queryKeys } from "../../lib/query-keys";
import { FIELD_CLASS, LABEL_CLASS, RepeatFields, SchedulePreview } from "./RepeatFields";
import { PROMPT_LIMIT } from "./TaskForm";

const HOUR = 3_600_000;
const pad = (value: number) => String(value).padStart(2, "0");
const dateField = (date: Date) => `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
const timeField = (date: Date) => `${pad(date.getHours())}:${pad(date.getMinutes())}`;

export interface ReminderFormProps {
  readonly job: Job | null;
  onDone(): void;
  onCancel(): void;
}

/** The form of a reminder: its text, and once at a date and time or on a repeating schedule. */
export function ReminderForm({ job, onDone, onCancel }: ReminderFormProps) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const zone = deviceTimeZone();
  const [opened] = useState(() => Date.now());
  const repeated = job !== null && job.schedule !== "";
  const readable = repeated ? formRepeat(job, opened, zone) : null;
  const start = new Date(job?.next_run_at && !repeated ? Date.parse(job.next_run_at) : opened + HOUR);
  const [text, setText] = useState(job?.prompt ?? "");
  const [repeats, setRepeats] = useState(repeated);
  const [date, setDate] = useState(dateField(start));
  const [time, setTime] = useState(timeField(start));
  const [repeat, setRepeat] = useState<RepeatChoice>(readable ?? DEFAULT_REPEAT);
  const [touched, setTouched] = useState(job === null);
  const touch = () => setTouched(true);

  const instant = new Date(`${date}T${time}`).getTime();
  const cron = buildRepeat(repeat);
  let error: string | null = null;
  if (touched && !repeats && !(instant > Date.now())) error = t("tasks.error.pastTime");
  if (touched && repeats && cron === null) error = t("scheduled.error.noDays");
  let preview: string | null;
  if (!touched && repeated && readable === null) preview = t("scheduled.keepsSchedule");
  else
    preview = repeats
      ? cron === null
        ? null
        : schedulePreview(cron)
      : schedulePreview("", Number.isNaN(instant) ? null : instant);
  const timing: ReminderTiming | null = !touched ? null : repeats ? { schedule: cron ?? "" } : { once: instant };

  const save = useMutation({
    mutationFn: () => {
      const draft = { text, timing, timeZone: zone };
      if (job === null) return api.createJob(reminderCreation({ ...draft, timing: timing! }));
      return api.updateJob(job.id, reminderChange(draft, repeated));
    },
    onSuccess: () => {
      toast.success(t(job === null ? "scheduled.reminder.set" : "scheduled.reminder.saved"));
      onDone();
    },
    onError: (failure) => toast.error(errorText(failure) || t("scheduled.reminder.saveFailed")),
    onSettled: () => queryClient.invalidateQueries({ queryKey: queryKeys.jobs }),
  });
  const canSave = text.trim() !== "" && error === null && !save.isPending && (!touched || preview !== null);

  return (
    <form
      className="grid gap-4"
      data-testid="reminder-form"
      onSubmit={(event) => {
        event.preventDefault();
        if (canSave) save.mutate();
      }}
    >
      <label className={LABEL_CLASS}>
        {t("scheduled.reminder.text")}
        <textarea
          className={`${FIELD_CLASS} min-h-20`}
          maxLength={PROMPT_LIMIT}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <fieldset className="m-0 flex gap-3 border-0 p-0 text-[13px]">
        <legend className="mb-1 text-[12px] font-medium text-muted-foreground">{t("scheduled.reminder.when")}</legend>
        {[false, true].map((value) => (
          <label key={String(value)} className="flex items-center gap-1.5">
            <input
              type="radio"
              name="reminder-when"
              checked={repeats === value}
              onChange={() => {
                setRepeats(value);
                touch();
              }}
            />
            {t(value ? "scheduled.reminder.repeats" : "scheduled.reminder.once")}
          </label>
        ))}
      </fieldset>
      {repeats ? (
        <RepeatFields
          value={repeat}
          onChange={(next) => {
            setRepeat(next);
            touch();
          }}
        />
      ) : (
        <div className="grid grid-cols-2 gap-3">
          <label className={LABEL_CLASS}>
            {t("scheduled.reminder.date")}
            <input
              type="date"
              className={FIELD_CLASS}
              min={dateField(new Date(opened))}
              value={date}
              onChange={(event) => {
                setDate(event.target.value);
                touch();
              }}
            />
          </label>
          <label className={LABEL_CLASS}>
            {t("scheduled.time")}
            <input
              type="time"
              className={FIELD_CLASS}
              value={time}
              onChange={(event) => {
                setTime(event.target.value);
                touch();
              }}
            />
          </label>
        </div>
      )}
      <SchedulePreview text={preview ?? t("scheduled.choose")} error={error} />
      <p className="m-0 text-[12px] text-muted-foreground">{t("scheduled.reminder.destination")}</p>
      <FormActions
        className=""
        cancelLabel={t("scheduled.cancel")}
        onCancel={onCancel}
        submitLabel={save.isPending ? t("scheduled.saving") : t("scheduled.save")}
        submitDisabled={!canSave}
      />
    </form>
  );
}
