import { useMutation, useQueryClient } from "@tanstack/react-query";
import { Bell, CalendarClock, HeartHandshake, MessageSquare, Users, Zap, type LucideIcon } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type ActivityRun, type RunSource } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { timeOfDay } from "../../lib/activity/days";
import { explainFailure } from "../../lib/activity/failure";
import { runDuration, runOutcome } from "../../lib/activity/outcome";
import { activityKeys, useActivityRun } from "../../lib/activity/queries";
import { summarizeRun, type RunPrompt } from "../../lib/activity/summary";
import { currentStep } from "../../lib/activity/timeline";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { useRouter } from "../../application/use-navigation";
import { RunSteps } from "./RunSteps";

const SOURCE_ICONS: Record<RunSource, LucideIcon> = {
  chat: MessageSquare,
  task: CalendarClock,
  trigger: Zap,
  check_in: HeartHandshake,
  job: Users,
  reminder: Bell,
};

const TONE_CLASS = {
  running: "text-primary",
  done: "text-muted-foreground",
  stopped: "text-muted-foreground",
  failed: "text-destructive",
} as const;

interface RunRowProps {
  readonly run: ActivityRun;
  readonly prompt: RunPrompt | undefined;
  readonly agentName: string;
  readonly selected?: boolean;
}

function useStopRun(run: ActivityRun) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: () => api.interruptChat(run.chat_id),
    onError: () => toast.error(t("activity.stopFailed")),
    onSettled: () => queryClient.invalidateQueries({ queryKey: activityKeys.all }),
  });
}

/** One run: what it did, where it came from, how it ended; opening it shows why it failed and its steps. */
export function RunRow({ run, prompt, agentName, selected = false }: RunRowProps) {
  const [open, setOpen] = useState(selected);
  const row = useRef<HTMLLIElement>(null);
  const navigation = useRouter();
  const hasDetail = run.step_count > 0 || run.status === "running";
  const detail = useActivityRun(run.run_id, hasDetail);
  const stop = useStopRun(run);
  const steps = detail.data?.steps ?? [];
  const summary = summarizeRun(run, steps, prompt);
  const outcome = runOutcome(run);
  const duration = runDuration(run);
  const now = run.status === "running" ? currentStep(steps) : null;
  const failure = open ? explainFailure(run, steps, agentName) : null;
  const Icon = SOURCE_ICONS[run.source];

  useEffect(() => {
    if (!selected) return;
    setOpen(true);
    row.current?.scrollIntoView?.({ block: "center" });
  }, [selected]);

  return (
    <li
      ref={row}
      className="rounded-lg px-2 py-1.5 data-selected:bg-accent/60"
      data-run={run.run_id}
      data-selected={selected ? "" : undefined}
    >
      <div className="flex items-start gap-2">
        <Icon className="mt-0.5 size-4 flex-none text-muted-foreground" aria-hidden />
        <button
          type="button"
          className="grid min-w-0 flex-1 cursor-pointer border-0 bg-transparent p-0 text-left text-inherit"
          aria-expanded={open}
          onClick={() => setOpen(!open)}
        >
          <span className="truncate text-[13px] font-medium" data-testid="run-title">
            {summary.title}
          </span>
          {summary.line !== "" && <span className="text-[12px] text-muted-foreground">{summary.line}</span>}
          <span className="text-[12px] text-muted-foreground">
            {summary.origin !== null && `${summary.origin} · `}
            <time dateTime={run.started_at} title={formatRelativeTime(run.started_at)}>
              {timeOfDay(run.started_at)}
            </time>
            {" · "}
            <span className={TONE_CLASS[outcome.tone]} data-testid="run-outcome" data-tone={outcome.tone}>
              {outcome.label}
            </span>
            {duration !== null && ` · ${duration}`}
          </span>
          {now !== null && <span className="animate-pulse text-[12px]">{now}</span>}
        </button>
        {run.status === "running" && (
          <button
            type="button"
            className="cursor-pointer rounded-md border border-border bg-transparent px-2 py-0.5 text-[12px] disabled:opacity-50"
            aria-label={t("activity.stopNamed", { title: summary.title })}
            disabled={stop.isPending}
            onClick={() => stop.mutate()}
          >
            {stop.isPending ? t("activity.stopping") : t("activity.stop")}
          </button>
        )}
      </div>
      {open && (
        <div className="mt-1.5 ml-6 grid gap-1.5" data-testid="run-details">
          {failure !== null && (
            <div className="text-[12px]" data-testid="run-failure">
              <p className="m-0">{failure.text}</p>
              <p className="m-0 text-muted-foreground">
                {failure.fix}
                {failure.link !== null && (
                  <>
                    {" "}
                    <a
                      href={failure.link.route}
                      onClick={(event) => {
                        event.preventDefault();
                        navigation.push(failure.link!.route);
                      }}
                    >
                      {failure.link.label}
                    </a>
                  </>
                )}
              </p>
            </div>
          )}
          {hasDetail && <RunSteps detail={detail.data} failed={detail.isError} />}
        </div>
      )}
    </li>
  );
}
