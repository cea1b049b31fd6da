import { useQuery } from "@tanstack/react-query";
import { Check, ChevronRight, LayoutGrid, UserRound, type LucideIcon } from "lucide-react";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { useSidePanel } from "../../../application/SidePanelWorkspace";
import { ClientLink } from "../../../application/use-navigation";
import { useAgentConfig } from "../../../hooks/platform";

// Border-box: a link row is as wide as a button row, its padding inside the width.
const STEP_CLASS =
  "flex w-full items-center gap-2.5 rounded-lg border-0 bg-transparent px-2.5 py-2 text-left text-[14px] text-inherit no-underline";
const OPEN_STEP_CLASS = `${STEP_CLASS} cursor-pointer hover:bg-accent`;

/** What the checklist needs to know, once everything has loaded. */
export interface SetupFacts {
  readonly appConnected: boolean;
  readonly knowsYou: boolean;
}

function useSetupFacts(): SetupFacts | null {
  const api = useApplicationApi();
  const apps = useQuery({
    queryKey: ["integrations", "connected"],
    queryFn: ({ signal }) => api.listConnectedIntegrations({ signal }),
  });
  const connectors = useQuery({ queryKey: ["mcp"], queryFn: ({ signal }) => api.listMcpServers({ signal }) });
  const config = useAgentConfig();
  const memory = useQuery({
    queryKey: ["memories", "any"],
    queryFn: ({ signal }) => api.listMemories({ limit: 1, offset: 0 }, { signal }),
    retry: false,
  });
  if (!apps.data || !connectors.data || !config.data || !memory.data) return null;
  return {
    appConnected: apps.data.length + connectors.data.length > 0,
    knowsYou: config.data.user.about.trim() !== "" || memory.data.total > 0,
  };
}

function StepBody({ icon: Icon, label, done }: { icon: LucideIcon; label: string; done: boolean }) {
  return (
    <>
      {done ? <Check size={16} aria-hidden="true" /> : <Icon size={16} aria-hidden="true" />}
      <span className="flex-1">{label}</span>
      {done ? (
        <span className="text-[12px] text-muted-foreground">{t("run.finished")}</span>
      ) : (
        <ChevronRight size={16} aria-hidden="true" />
      )}
    </>
  );
}

/**
 * The agent's set-up steps in the main conversation: connect an app and tell
 * the agent about yourself. Desktop notifications do not count until this
 * device can report them.
 */
export function SetupChecklist({ agentName }: { agentName: string }) {
  const facts = useSetupFacts();
  const panel = useSidePanel();
  if (facts === null) return null;
  const steps = [facts.appConnected, facts.knowsYou];
  const completed = steps.filter(Boolean).length;
  if (completed === steps.length) return null;
  return (
    <section className="grid w-full gap-1 rounded-xl border border-border p-3 text-left" data-testid="setup-checklist">
      <header className="flex items-baseline justify-between px-2.5">
        <h3 className="m-0 text-[14px] font-semibold">{t("home.setup.title", { name: agentName })}</h3>
        <span className="text-[12px] text-muted-foreground">
          {t("home.setup.progress", { completed, total: steps.length })}
        </span>
      </header>
      {facts.appConnected ? (
        <div className={STEP_CLASS}>
          <StepBody icon={LayoutGrid} label={t("home.setup.connectApp")} done />
        </div>
      ) : (
        <ClientLink href="/apps" className={OPEN_STEP_CLASS}>
          <StepBody icon={LayoutGrid} label={t("home.setup.connectApp")} done={false} />
        </ClientLink>
      )}
      {facts.knowsYou ? (
        <div className={STEP_CLASS}>
          <StepBody icon={UserRound} label={t("home.setup.aboutYou", { name: agentName })} done />
        </div>
      ) : (
        <button type="button" className={OPEN_STEP_CLASS} onClick={() => panel.openTab("about")}>
          <StepBody icon={UserRound} label={t("home.setup.aboutYou", { name: agentName })} done={false} />
        </button>
      )}
    </section>
  );
}
