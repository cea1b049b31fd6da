import { useState } from "react";
import type { App } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { OnOffSwitch, StatePlaceholder } from "@lumaro/ui";
import { ClientLink, useRouter, useSearchParams } from "../../application/use-navigation";
import { useConnectedApps } from "../../hooks/access";
import { useAgentConfig } from "../../hooks/platform";
import { agentDisplayName } from "../agent/usePauseAgent";
import { ListSkeleton, PageHeader, RowGroup, SettingsPage } from "../permissions/SettingsPage";
import { appConnectionStatus } from "./app-status";
import { AppLink, AppsLoadFailed, DisconnectAppDialog, OptionsMenu, appPage } from "./AppParts";
import { ConnectedServerRow } from "./ConnectedServerRow";
import { AddAppMenu } from "./AddAppMenu";
import { AppsDirectory } from "./AppsDirectory";
import { SkillsDirectory } from "./SkillsDirectory";
import { TabStrip } from "./TabStrip";
import { useMcpServers } from "./McpServerScreen";
import { useAppChanges } from "./useAppChanges";

const TABS = ["connected", "browse", "skills"] as const;
type Tab = (typeof TABS)[number];

function currentTab(value: string | null, route?: "skills"): Tab {
  if (route) return route;
  return (TABS as readonly (string | null)[]).includes(value) ? (value as Tab) : "connected";
}

/** The Apps area; with a category, its Browse tab shows that category. */
export function AppsScreen({ tab, category }: { tab?: "skills"; category?: string }) {
  const router = useRouter();
  const params = useSearchParams();
  const agent = agentDisplayName(useAgentConfig().data);
  const shown = category !== undefined ? "browse" : currentTab(params.get("tab"), tab);
  return (
    <SettingsPage testId="screen-apps">
      <PageHeader
        title={t("web.pageTitle.apps")}
        description={t("apps.home.description", { agent })}
        action={<AddAppMenu agent={agent} />}
      />
      <McpSignInStatus outcome={params.get("mcp_oauth")} />
      <TabStrip
        label={t("apps.tabs")}
        tabs={TABS}
        shown={shown}
        title={(name) => t(`apps.tab.${name}`)}
        onChoose={(name) => router.replace(`/apps?tab=${name}`)}
      />
      {shown === "connected" && <ConnectedApps agent={agent} onBrowse={() => router.replace("/apps?tab=browse")} />}
      {shown === "browse" && <AppsDirectory category={category} />}
      {shown === "skills" && <SkillsDirectory />}
    </SettingsPage>
  );
}

/** How the sign-in of a custom connection ended, when the browser came back with its outcome. */
function McpSignInStatus({ outcome }: { outcome: string | null }) {
  if (outcome === null) return null;
  const signedIn = outcome === "connected";
  return (
    <p role="status" className={`mb-4 text-[13px] ${signedIn ? "text-muted-foreground" : "text-destructive"}`}>
      {t(signedIn ? "apps.mcp.signedIn" : "apps.mcp.signInFailed")}
    </p>
  );
}

function ConnectedApps({ agent, onBrowse }: { agent: string; onBrowse(): void }) {
  const apps = useConnectedApps();
  const servers = useMcpServers();
  if (apps.isPending || servers.isPending) return <ListSkeleton rows={4} />;
  if (apps.isError) return <AppsLoadFailed onRetry={() => void apps.refetch()} />;
  if (apps.data.length === 0 && servers.data?.length === 0)
    return (
      <StatePlaceholder
        title={t("apps.connected.empty")}
        detail={t("apps.connected.emptyDetail", { agent })}
        actionLabel={t("apps.browse")}
        onAction={onBrowse}
      />
    );
  return (
    <>
      <RowGroup title={`${t("web.pageTitle.apps")} (${apps.data.length})`} testId="connected-apps">
        {apps.data.length === 0 && <li className="px-3 py-2.5 text-[13px]">{t("apps.connected.none")}</li>}
        {apps.data.map((app) => (
          <ConnectedAppRow key={app.slug} app={app} agent={agent} />
        ))}
      </RowGroup>
      {servers.isError && <p className="text-[13px]">{t("apps.mcp.listFailed")}</p>}
      {(servers.data?.length ?? 0) > 0 && (
        <RowGroup title={t("apps.mcp.section")} testId="connected-servers">
          {servers.data!.map((server) => (
            <ConnectedServerRow key={server.name} server={server} agent={agent} />
          ))}
        </RowGroup>
      )}
    </>
  );
}

function ConnectedAppRow({ app, agent }: { app: App; agent: string }) {
  const changes = useAppChanges(app);
  const [confirming, setConfirming] = useState(false);
  const status = appConnectionStatus(app);
  const page = appPage(app.slug);
  return (
    <li className="flex items-center gap-3 px-3 py-2.5" data-app={app.slug}>
      <AppLink
        app={app}
        detail={
          status === "connected"
            ? t(app.enabled ? "apps.accountStatus.connected" : "apps.status.off")
            : t("apps.status.needsReconnection")
        }
      />
      {status !== "connected" && (
        <ClientLink href={`${page}?connect=1`} className="text-[12px] font-medium text-primary">
          {t("apps.reconnect")}
        </ClientLink>
      )}
      <OnOffSwitch
        aria-label={t("apps.useSwitch", { agent, app: app.name })}
        checked={app.enabled && status === "connected"}
        disabled={status !== "connected" || changes.setEnabled.isPending}
        onChange={(checked) => changes.setEnabled.mutate(checked)}
      />
      <OptionsMenu
        label={t("apps.options", { app: app.name })}
        items={[{ label: t("apps.disconnectNamed", { app: app.name }), onSelect: () => setConfirming(true) }]}
      />
      <DisconnectAppDialog
        app={app}
        agent={agent}
        open={confirming}
        changes={changes}
        onClose={() => setConfirming(false)}
      />
    </li>
  );
}
