import { useEffect, useState } from "react";
import { Check, CircleStop, Loader2, Square, X, type LucideIcon } from "lucide-react";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ConfirmDialog, ICON_BUTTON_CLASS } from "@lumaro/ui";
import { useSidePanel } from "../../../application/SidePanelWorkspace";
import { useHelperRun } from "../../../hooks/useHelperRun";
import { helperOutcome, helperStatusLine, type HelperRun, type HelperStatus } from "../../../lib/chat/helper-runs";
import { stopHelper } from "../../../lib/chat/helper-stop";
import { formatElapsed } from "../../../lib/chat/time-texts";

export interface HelperCardProps {
  readonly runId: string;
  readonly chatId: string;
  readonly agentName: string;
}

const MARKS: Readonly<Record<HelperStatus, { icon: LucideIcon; className: string }>> = {
  running: { icon: Loader2, className: "animate-spin text-muted-foreground" },
  done: { icon: Check, className: "text-emerald-600 dark:text-emerald-400" },
  failed: { icon: X, className: "text-destructive" },
  stopped: { icon: Square, className: "text-muted-foreground" },
};

/** The running time of a helper, ticking every second while it runs. */
function useElapsed(run: HelperRun): string | null {
  const running = run.status === "running" && run.startedAt !== null;
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return running ? formatElapsed(now - Date.parse(run.startedAt!)) : null;
}

function cardLabel(run: HelperRun, detail: string | null): string {
  const status = t(`helper.status.${run.status}`);
  return detail === null
    ? t("helper.card.label", { title: run.name, status })
    : t("helper.card.labelWithDetail", { title: run.name, status, detail });
}

function StopHelper({ run }: { run: HelperRun }) {
  const api = useApplicationApi();
  const [asking, setAsking] = useState(false);
  const [stopping, setStopping] = useState(false);
  const stop = async () => {
    setAsking(false);
    setStopping(true);
    const outcome = await stopHelper((id) => api.stopHelper(id), run.helperId!);
    setStopping(false);
    if (outcome.stopped) toast(outcome.message);
    else toast.error(outcome.message);
  };
  return (
    <>
      <button
        type="button"
        className={ICON_BUTTON_CLASS}
        aria-label={t("helper.stop")}
        title={t("helper.stop")}
        disabled={stopping}
        onClick={() => setAsking(true)}
      >
        <CircleStop aria-hidden className="size-4" />
      </button>
      <ConfirmDialog
        open={asking}
        title={t("helper.stopConfirm", { title: run.name })}
        detail={t("helper.stopConfirmDetail")}
        cancelLabel={t("helper.keepWorking")}
        confirmLabel={t("helper.stop")}
        onConfirm={() => void stop()}
        onCancel={() => setAsking(false)}
      />
    </>
  );
}

function Card({ run }: { run: HelperRun }) {
  const panel = useSidePanel();
  const elapsed = useElapsed(run);
  const detail = run.status === "running" ? helperStatusLine(run) : helperOutcome(run);
  const mark = MARKS[run.status];
  const Mark = mark.icon;
  return (
    <div
      className="flex items-center gap-2 rounded-xl border border-border bg-card px-3 py-2 text-[13px]"
      data-helper-run={run.runId}
      data-helper-status={run.status}
    >
      <button
        type="button"
        className="flex min-w-0 flex-1 cursor-pointer items-center gap-2.5 border-0 bg-transparent p-0 text-left text-inherit"
        aria-label={cardLabel(run, detail)}
        onClick={() => panel.showItem({ kind: "helper", id: run.runId })}
      >
        <Mark aria-hidden className={`size-4 flex-none ${mark.className}`} />
        <span className="min-w-0 flex-1">
          <span className="block truncate font-medium">{run.name}</span>
          {detail !== null && <span className="block truncate text-muted-foreground">{detail}</span>}
        </span>
        {elapsed !== null && <span className="flex-none text-muted-foreground tabular-nums">{elapsed}</span>}
      </button>
      {run.status === "running" && run.helperId !== null && <StopHelper run={run} />}
    </div>
  );
}

/** A helper run of the conversation: its name, what it does now, and its outcome. */
export function HelperCard({ runId }: HelperCardProps) {
  const { run, loading } = useHelperRun(runId);
  if (run === null) {
    return loading ? <div className="h-12 animate-pulse rounded-xl bg-muted" data-helper-run={runId} /> : null;
  }
  return <Card run={run} />;
}
