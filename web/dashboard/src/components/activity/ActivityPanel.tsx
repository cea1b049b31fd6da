import { skipToken, useQuery } from "@tanstack/react-query";
import { useEffect, useMemo, useRef } from "react";
import { useApplicationApi, type ActivityRun, type HistoryPage } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useRouter } from "../../application/use-navigation";
import { useAgentDisplayName } from "../../hooks/useAgentDisplayName";
import { useAgentConfig, useHomeChat } from "../../hooks/platform";
import { groupByDay } from "../../lib/activity/days";
import { useActivityRun, useActivityRuns } from "../../lib/activity/queries";
import { runPrompts } from "../../lib/activity/run-prompts";
import { queryKeys } from "../../lib/query-keys";
import { RunRow } from "./RunRow";
import { UpNext } from "./UpNext";

const SECTION_TITLE = "mt-4 mb-1 text-[13px] font-semibold";
const LIST = "m-0 grid list-none gap-0.5 p-0";

/** The home conversation's stored history, read from the cache only. */
function usePrompts() {
  const home = useHomeChat();
  const history = useQuery<HistoryPage>({
    queryKey: queryKeys.chatHistory(home.data?.id ?? ""),
    queryFn: skipToken,
  });
  return useMemo(() => runPrompts(history.data?.items ?? []), [history.data]);
}

function useJobs() {
  const api = useApplicationApi();
  return useQuery({ queryKey: queryKeys.jobs, queryFn: ({ signal }) => api.listJobs({}, { signal }) });
}

function Skeleton() {
  return (
    <div className="mt-3 grid gap-2" data-testid="activity-loading" aria-busy="true">
      {[0, 1, 2, 3].map((index) => (
        <div key={index} className="h-10 animate-pulse rounded-lg bg-muted" />
      ))}
    </div>
  );
}

/** A helper run picked from elsewhere opens in the helper view, once. */
function useOpenSelectedHelper(selected: ActivityRun | undefined) {
  const panel = useSidePanel();
  const opened = useRef<string | null>(null);
  useEffect(() => {
    if (selected?.source !== "job" || opened.current === selected.run_id) return;
    opened.current = selected.run_id;
    panel.showItem({ kind: "helper", id: selected.run_id });
  }, [selected, panel]);
}

/** The activity tab of the side panel: the agent's runs. */
export function ActivityPanel() {
  const { searchParams } = useRouter();
  const agentName = useAgentDisplayName();
  const paused = useAgentConfig().data?.autonomy.paused ?? false;
  const running = useActivityRuns("in_progress");
  const ended = useActivityRuns("done");
  const jobs = useJobs();
  const prompts = usePrompts();
  const selectedId = searchParams.get("run");
  const loaded = running.isSuccess && ended.isSuccess;

  const endedRuns = useMemo(() => ended.data?.pages.flatMap((page) => page.items) ?? [], [ended.data]);
  const endedIds = useMemo(() => new Set(endedRuns.map((run) => run.run_id)), [endedRuns]);
  const runningRuns = (running.data?.pages.flatMap((page) => page.items) ?? []).filter(
    (run) => !endedIds.has(run.run_id),
  );
  const listed = endedIds.has(selectedId ?? "") || runningRuns.some((run) => run.run_id === selectedId);
  const selected = useActivityRun(selectedId, loaded && selectedId !== null && !listed);
  const selectedRun =
    selected.data ?? [...runningRuns, ...endedRuns].find((run) => run.run_id === selectedId) ?? undefined;
  useOpenSelectedHelper(selectedRun);

  if (running.isError || ended.isError) {
    return (
      <StatePlaceholder
        alert
        title={t("activity.loadFailed")}
        detail={t("activity.loadFailedDetail")}
        actionLabel={t("activity.retry")}
        onAction={() => {
          void running.refetch();
          void ended.refetch();
        }}
      />
    );
  }
  if (!loaded) return <Skeleton />;

  const row = (run: ActivityRun) => (
    <RunRow
      key={run.run_id}
      run={run}
      prompt={prompts.get(run.run_id)}
      agentName={agentName}
      selected={run.run_id === selectedId}
    />
  );

  return (
    <div data-testid="activity-panel">
      {!listed && selected.data !== undefined && (
        <section data-testid="activity-selected">
          <h3 className={SECTION_TITLE}>{t("activity.selected")}</h3>
          <ul className={LIST}>{row(selected.data)}</ul>
        </section>
      )}
      {runningRuns.length > 0 && (
        <section data-testid="activity-in-progress">
          <h3 className={SECTION_TITLE}>
            {t("activity.inProgress")} <span className="text-muted-foreground">{runningRuns.length}</span>
          </h3>
          <ul className={LIST}>{runningRuns.map(row)}</ul>
        </section>
      )}
      <UpNext jobs={jobs.data ?? []} paused={paused} />
      {endedRuns.length === 0 && runningRuns.length === 0 && (
        <StatePlaceholder title={t("activity.empty")} detail={t("activity.emptyDetail", { name: agentName })} />
      )}
      {groupByDay(endedRuns, (run) => run.started_at).map((group, index) => (
        <section key={`${index}-${group.heading}`} data-testid="activity-day">
          <h3 className={SECTION_TITLE}>{group.heading}</h3>
          <ul className={LIST}>{group.items.map(row)}</ul>
        </section>
      ))}
      {ended.hasNextPage && (
        <button
          type="button"
          className={`${SECONDARY_BUTTON_CLASS} mt-3`}
          disabled={ended.isFetchingNextPage}
          onClick={() => void ended.fetchNextPage()}
        >
          {ended.isFetchingNextPage ? t("activity.loading") : t("activity.showMore")}
        </button>
      )}
    </div>
  );
}
