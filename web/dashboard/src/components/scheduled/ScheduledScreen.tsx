import { Menu } from "@base-ui/react/menu";
import { Plus } from "lucide-react";
import { useState } from "react";
import { t } from "@lumaro/localization";
import {
  BUTTON_CLASS,
  MENU_ITEM_CLASS,
  PlainComposer,
  POPUP_CLASS,
  SECONDARY_BUTTON_CLASS,
  StatePlaceholder,
} from "@lumaro/ui";
import { routeWithTab } from "../../application/side-panel";
import { useRouter } from "../../application/use-navigation";
import { useAgentConfig } from "../../hooks/platform";
import { buildRepeat } from "../../lib/scheduled/cron";
import { humanizeSchedule } from "../../lib/scheduled/sentences";
import { agentDisplayName } from "../agent/usePauseAgent";
import { JobRow } from "./JobRow";
import { ReminderRow } from "./ReminderRow";
import { ScheduleDrawer, type ScheduleDraft } from "./ScheduleDrawer";
import { taskTemplates } from "./templates";
import { sortJobs, useJobs, useStartSideChat } from "./useScheduled";

/** Tasks listed before "Show more". */
export const VISIBLE_TASKS = 6;

function Placeholders() {
  return (
    <ul className="m-0 grid list-none gap-2 p-0" data-testid="scheduled-loading" aria-busy>
      {[0, 1, 2].map((row) => (
        <li key={row} className="h-12 animate-pulse rounded-lg bg-muted" />
      ))}
    </ul>
  );
}

function Templates({ onPick }: { onPick(draft: ScheduleDraft): void }) {
  return (
    <section className="grid gap-2" data-testid="scheduled-templates">
      <h2 className="m-0 text-[13px] font-semibold text-muted-foreground">{t("scheduled.templates")}</h2>
      {taskTemplates().map((template) => (
        <button
          key={template.name}
          type="button"
          className="grid cursor-pointer gap-0.5 rounded-lg border border-border bg-background p-3 text-left"
          onClick={() => onPick({ kind: "task", job: null, template })}
        >
          <span className="text-[14px] font-medium">{template.name}</span>
          <span className="text-[12px] text-muted-foreground">
            {humanizeSchedule(buildRepeat(template.repeat) ?? "", null, "")}
          </span>
        </button>
      ))}
    </section>
  );
}

/** The reminders and scheduled tasks, their drawer, and a composer to describe a new task to the agent. */
export function ScheduledScreen() {
  const navigation = useRouter();
  const config = useAgentConfig();
  const agentName = agentDisplayName(config.data);
  const paused = config.data?.autonomy.paused ?? false;
  const jobs = useJobs();
  const [draft, setDraft] = useState<ScheduleDraft | null>(null);
  const [showAll, setShowAll] = useState(false);
  const start = useStartSideChat((route) => navigation.push(route));
  const openRun = (run: string) =>
    navigation.push(routeWithTab(navigation.pathname, navigation.searchParams, "activity", { run }));

  let body;
  if (jobs.data === undefined && jobs.isError)
    body = (
      <StatePlaceholder
        title={t("scheduled.loadFailed")}
        detail={t("home.loadFailedDetail")}
        actionLabel={t("scheduled.retry")}
        onAction={() => void jobs.refetch()}
        testId="scheduled-failed"
        alert
      />
    );
  else if (jobs.data === undefined) body = <Placeholders />;
  else if (jobs.data.length === 0)
    body = (
      <>
        <StatePlaceholder title={t("scheduled.empty")} detail={t("scheduled.emptyDetail", { name: agentName })} />
        <Templates onPick={setDraft} />
      </>
    );
  else {
    const sorted = sortJobs(jobs.data);
    const reminders = sorted.filter((job) => job.kind === "reminder");
    const tasks = sorted.filter((job) => job.kind === "task");
    const shown = showAll ? tasks : tasks.slice(0, VISIBLE_TASKS);
    body = (
      <>
        {reminders.length > 0 && (
          <section data-testid="scheduled-reminders">
            <h2 className="m-0 text-[13px] font-semibold text-muted-foreground">{t("scheduled.reminders")}</h2>
            <ul className="m-0 list-none p-0">
              {reminders.map((job) => (
                <ReminderRow key={job.id} job={job} onEdit={() => setDraft({ kind: "reminder", job })} />
              ))}
            </ul>
          </section>
        )}
        {tasks.length > 0 && (
          <section data-testid="scheduled-tasks">
            <h2 className="m-0 text-[13px] font-semibold text-muted-foreground">{t("scheduled.tasks")}</h2>
            <ul className="m-0 list-none p-0">
              {shown.map((job) => (
                <JobRow
                  key={job.id}
                  job={job}
                  agentName={agentName}
                  paused={paused}
                  onEdit={() => setDraft({ kind: "task", job })}
                  onNavigate={(route) => navigation.push(route)}
                  onOpenRun={openRun}
                />
              ))}
            </ul>
            {tasks.length > shown.length && (
              <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setShowAll(true)}>
                {t("scheduled.showMore", { count: tasks.length - shown.length })}
              </button>
            )}
          </section>
        )}
      </>
    );
  }

  return (
    <div className="mx-auto grid w-full max-w-[720px] gap-5 px-6 py-6" data-testid="screen-scheduled">
      <header className="flex items-start justify-between gap-3">
        <div>
          <h1 className="m-0 text-[22px] font-semibold">{t("scheduled.title")}</h1>
          <p className="m-0 text-[13px] text-muted-foreground">{t("scheduled.description", { name: agentName })}</p>
        </div>
        <Menu.Root>
          <Menu.Trigger className={`${BUTTON_CLASS} flex items-center gap-1`}>
            <Plus size={14} aria-hidden />
            {t("scheduled.new")}
          </Menu.Trigger>
          <Menu.Portal>
            <Menu.Positioner side="bottom" align="end" sideOffset={4}>
              <Menu.Popup className={`${POPUP_CLASS} z-40 min-w-44`}>
                <Menu.Item className={MENU_ITEM_CLASS} onClick={() => setDraft({ kind: "reminder", job: null })}>
                  {t("scheduled.reminder.new")}
                </Menu.Item>
                <Menu.Item className={MENU_ITEM_CLASS} onClick={() => setDraft({ kind: "task", job: null })}>
                  {t("scheduled.task.new")}
                </Menu.Item>
              </Menu.Popup>
            </Menu.Positioner>
          </Menu.Portal>
        </Menu.Root>
      </header>
      {body}
      <PlainComposer
        placeholder={t("scheduled.composerPlaceholder", { name: agentName })}
        sendLabel={t("scheduled.composerSend")}
        onSend={(text) => start.mutateAsync({ text: `${t("scheduled.setupMessage")}\n${text}` })}
        testId="scheduled-composer"
      />
      <ScheduleDrawer draft={draft} agentName={agentName} onClose={() => setDraft(null)} />
    </div>
  );
}
