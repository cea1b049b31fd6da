import { useState } from "react";
import { toast } from "sonner";
import type { Job } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ConfirmDialog } from "@lumaro/ui";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { humanizeSchedule } from "../../lib/scheduled/sentences";
import { ScheduleRow, type RowOption } from "./RowParts";
import { useAllSideChats } from "../../hooks/side-chats";
import { sideChatRoute, useJobAction, useStartSideChat } from "./useScheduled";

const LAST_RUN_KEYS = {
  running: "helper.job.runningNow",
  done: "helper.job.lastDone",
  failed: "helper.job.lastFailed",
  stopped: "helper.job.lastStopped",
} as const;

function lastRunLine(job: Job): string | null {
  const run = job.last_run;
  if (run === null) return null;
  return t(LAST_RUN_KEYS[run.status], { time: formatRelativeTime(run.ended_at ?? run.started_at) });
}

export interface JobRowProps {
  readonly job: Job;
  readonly agentName: string;
  readonly paused: boolean;
  onEdit(): void;
  onNavigate(route: string): void;
  /** Opens a run in the side panel's activity status. */
  onOpenRun(runId: string): void;
}

/** One task: its name, schedule, state and last run, with its switch and options. */
export function JobRow({ job, agentName, paused, onEdit, onNavigate, onOpenRun }: JobRowProps) {
  const [confirming, setConfirming] = useState(false);
  const chats = useAllSideChats();
  const toggle = useJobAction((api, enabled: boolean) => api.updateJob(job.id, { enabled }));
  const runNow = useJobAction(
    (api) => api.triggerJob(job.id),
    () => t("helper.job.queued"),
  );
  const remove = useJobAction(
    (api) => api.deleteJob(job.id),
    () => t("helper.job.deleted"),
  );
  const start = useStartSideChat(onNavigate);
  const startTalk = useJobAction((api, chatId: string) => api.updateJob(job.id, { chat_id: chatId }));

  const openChat = () => {
    const route = job.chat_id === null ? null : sideChatRoute(chats, job.chat_id);
    if (route !== null) {
      onNavigate(route);
      return;
    }
    start.mutate({
      text: t("helper.job.talkAbout", { name: job.name, id: job.id }),
      beforeSend: (chatId) => startTalk.mutateAsync(chatId),
    });
  };
  const status = !job.enabled ? t("scheduled.status.off") : paused ? t("helper.job.waitsForResume") : null;
  const sentence = humanizeSchedule(job.schedule, job.next_run_at, job.timezone);
  const lines = [status === null ? sentence : `${sentence}, ${status}`];
  const last = lastRunLine(job);
  if (last !== null) lines.push(last);

  const options: RowOption[] = [{ label: t("tasks.edit"), onSelect: onEdit }];
  if (job.last_run !== null) {
    const runId = job.last_run.run_id;
    options.push({
      label: t("helper.job.seeLastResult"),
      onSelect: () => (runId === "" ? openChat() : onOpenRun(runId)),
    });
  }
  options.push({ label: t("helper.job.openSideChat"), onSelect: openChat });
  options.push(
    paused
      ? {
          label: t("helper.job.runNowPaused"),
          onSelect: () => toast(t("helper.job.pausedNotice", { name: agentName })),
        }
      : { label: t("tasks.runNow"), onSelect: () => runNow.mutate(undefined) },
  );
  options.push({ label: t("helper.job.delete"), onSelect: () => setConfirming(true) });
  return (
    <>
      <ScheduleRow
        title={job.name}
        lines={lines}
        enabled={job.enabled}
        onToggle={(enabled) => toggle.mutate(enabled)}
        options={options}
        testId="task-row"
      />
      <ConfirmDialog
        open={confirming}
        title={t("helper.job.deleteTitle")}
        detail={t("helper.job.deleteDetail", { name: job.name })}
        cancelLabel={t("scheduled.cancel")}
        confirmLabel={t("helper.job.delete")}
        onCancel={() => setConfirming(false)}
        onConfirm={() => {
          setConfirming(false);
          remove.mutate(undefined);
        }}
      />
    </>
  );
}
