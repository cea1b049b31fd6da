import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type McpServer } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { OnOffSwitch, SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { ClientLink, useRouter } from "../../application/use-navigation";
import { useAgentConfig } from "../../hooks/platform";
import { queryKeys } from "../../lib/query-keys";
import { agentDisplayName } from "../agent/usePauseAgent";
import { ListSkeleton, SettingsPage } from "../permissions/SettingsPage";
import { DeleteMcpServerDialog } from "./DeleteMcpServerDialog";
import { McpForm } from "./McpForm";
import { McpTools } from "./McpTools";
import { TabStrip } from "./TabStrip";
import { useMcpServerChanges } from "./useMcpServerChanges";

const SERVER_TABS = ["connection", "tools"] as const;

export function useMcpServers() {
  const api = useApplicationApi();
  return useQuery({ queryKey: queryKeys.mcp, queryFn: ({ signal }) => api.listMcpServers({ signal }), retry: false });
}

export function McpServerScreen({ name }: { name: string }) {
  const servers = useMcpServers();
  const agent = agentDisplayName(useAgentConfig().data);
  const server = servers.data?.find((candidate) => candidate.name === name);
  return (
    <SettingsPage testId="screen-mcp-server">
      <nav className="mb-2 text-[12px] text-muted-foreground">
        <ClientLink href="/apps?tab=connected">{t("web.pageTitle.apps")}</ClientLink> / {name}
      </nav>
      {servers.isPending && <ListSkeleton rows={4} />}
      {servers.isError && (
        <StatePlaceholder
          alert
          title={t("apps.connected.loadFailed")}
          detail={errorText(servers.error)}
          actionLabel={t("common.tryAgain")}
          onAction={() => void servers.refetch()}
        />
      )}
      {servers.isSuccess && !server && (
        <StatePlaceholder
          title={t("apps.mcp.notFound")}
          detail={<ClientLink href="/apps">{t("apps.mcp.yourApps")}</ClientLink>}
        />
      )}
      {server && <McpServerDetail key={server.name} server={server} agent={agent} />}
    </SettingsPage>
  );
}

function McpServerDetail({ server, agent }: { server: McpServer; agent: string }) {
  const router = useRouter();
  const [tab, setTab] = useState<(typeof SERVER_TABS)[number]>("connection");
  const changes = useMcpServerChanges(server.name);
  const { enable } = changes;
  const remove = () =>
    changes.remove.mutate(undefined, {
      onSuccess: () => router.push("/apps?tab=connected"),
      onError: () => toast.error(t("apps.mcp.deleteFailed", { name: server.name })),
    });
  return (
    <>
      <header className="mb-5 flex items-start justify-between gap-3">
        <h1 className="mx-0 my-1 text-[24px] font-semibold">{server.name}</h1>
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => changes.setConfirming(true)}>
          {t("apps.deleteNamed", { name: server.name })}
        </button>
      </header>
      <TabStrip
        label={server.name}
        tabs={SERVER_TABS}
        shown={tab}
        title={(name) => (name === "connection" ? t("apps.mcp.connectionTab") : t("apps.detail.canDo", { agent }))}
        onChoose={(name) => setTab(name)}
      />
      {tab === "tools" && <McpTools server={server.name} agent={agent} />}
      {tab === "connection" && (
        <>
          <div className="mb-4 flex items-start gap-2 text-[13px]">
            <OnOffSwitch
              aria-label={t("apps.mcp.availableTo", { agent })}
              checked={server.enabled}
              disabled={enable.isPending}
              onChange={(checked) => enable.mutate(checked)}
            />
            <span>
              <span className="font-medium">{t("apps.mcp.availableTo", { agent })}</span>
              <span className="block text-[12px] text-muted-foreground">{t("apps.mcp.availableDetail")}</span>
            </span>
          </div>
          <McpForm server={server} agent={agent} />
        </>
      )}
      <DeleteMcpServerDialog changes={changes} onConfirm={remove} />
    </>
  );
}
