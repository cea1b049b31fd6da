import { useState } from "react";
import type { Job } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import { ConfirmDialog } from "@lumaro/ui";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { humanizeSchedule } from "../../lib/scheduled/sentences";
import { reminderHasSwitch, reminderStatus } from "./job-status";
import { ScheduleRow, type RowOption } from "./RowParts";
import { snoozeChoices } from "./snooze";
import { useJobAction } from "./useScheduled";

/** One reminder: its text, when it goes off and its state, with its switch and options. */
export function ReminderRow({ job, onEdit }: { job: Job; onEdit(): void }) {
  const [confirming, setConfirming] = useState(false);
  const toggle = useJobAction((api, enabled: boolean) => api.updateJob(job.id, { enabled }));
  const snooze = useJobAction(
    (api, at: number) => api.snoozeReminder(job.id, new Date(at).toISOString()),
    (at) =>
      t("scheduled.snooze.done", {
        time: localization.formatDate(at, { weekday: "short", hour: "numeric", minute: "2-digit" }),
      }),
  );
  const complete = useJobAction(
    (api) => api.completeReminder(job.id),
    () => t("scheduled.reminder.markedDone"),
  );
  const remove = useJobAction(
    (api) => api.deleteJob(job.id),
    () => t("scheduled.reminder.deleted"),
  );

  const status = reminderStatus(job);
  const sentence = humanizeSchedule(job.schedule, job.next_run_at, job.timezone);
  const lines = [status === null ? sentence : `${sentence}, ${status}`];
  if (job.last_status === "completed" && job.last_run_at !== null)
    lines.push(t("scheduled.reminder.sent", { time: formatRelativeTime(job.last_run_at) }));
  const deleted = job.last_status === "cancelled";
  const options: RowOption[] = [{ label: t("scheduled.reminder.edit"), onSelect: onEdit }];
  if (!deleted) {
    options.push({
      label: t("scheduled.snooze"),
      onSelect: () => undefined,
      children: snoozeChoices(Date.now()).map((choice) => ({
        label: t(choice.key),
        onSelect: () => snooze.mutate(choice.at),
      })),
    });
    options.push({ label: t("scheduled.reminder.markDone"), onSelect: () => complete.mutate(undefined) });
  }
  options.push({ label: t("scheduled.reminder.delete"), onSelect: () => setConfirming(true) });
  return (
    <>
      <ScheduleRow
        title={job.prompt}
        lines={lines}
        enabled={reminderHasSwitch(job) ? job.enabled : null}
        onToggle={(enabled) => toggle.mutate(enabled)}
        options={options}
        testId="reminder-row"
      />
      <ConfirmDialog
        open={confirming}
        title={t("scheduled.reminder.delete")}
        detail={job.prompt}
        cancelLabel={t("scheduled.cancel")}
        confirmLabel={t("scheduled.reminder.delete")}
        onCancel={() => setConfirming(false)}
        onConfirm={() => {
          setConfirming(false);
          remove.mutate(undefined);
        }}
      />
    </>
  );
}
