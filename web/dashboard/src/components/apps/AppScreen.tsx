import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import type { AppDetail } from "@lumaro/client";
import { actionLabel } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS, Spinner, StatePlaceholder } from "@lumaro/ui";
import { ClientLink, useSearchParams } from "../../application/use-navigation";
import { useAppDetail, usePermissions } from "../../hooks/access";
import { useAgentConfig } from "../../hooks/platform";
import { agentDisplayName } from "../agent/usePauseAgent";
import { ListSkeleton, RowGroup, SettingsPage } from "../permissions/SettingsPage";
import { AppAccounts } from "./AppAccounts";
import { AppLogo } from "./AppLogo";
import { appCapability, appConnectionStatus } from "./app-status";
import { ConnectConsent } from "./ConnectConsent";
import { useAppAuthorization, type AppAuthorization } from "./useAppAuthorization";
import { AppOptions, DisconnectAppDialog, ShowMoreRow } from "./AppParts";
import { AppPermissions } from "./AppPermissions";
import { useTryInChat } from "./useTryInChat";
import { useAppChanges } from "./useAppChanges";

const VISIBLE_ACTIONS = 6;

export function AppScreen({ slug }: { slug: string }) {
  const detail = useAppDetail(slug);
  return (
    <SettingsPage testId="screen-app">
      <nav className="mb-2 text-[12px] text-muted-foreground">
        <ClientLink href="/apps">{t("web.pageTitle.apps")}</ClientLink>
        {detail.data && ` / ${detail.data.name}`}
      </nav>
      {detail.isPending && <ListSkeleton rows={4} />}
      {detail.isError && (
        <StatePlaceholder
          alert
          title={t("apps.detail.loadFailed")}
          detail={t("apps.detail.loadFailedDetail")}
          actionLabel={t("common.tryAgain")}
          onAction={() => void detail.refetch()}
        />
      )}
      {detail.isSuccess && <AppDetailView app={detail.data} />}
    </SettingsPage>
  );
}

function AppDetailView({ app }: { app: AppDetail }) {
  const agent = agentDisplayName(useAgentConfig().data);
  const permissions = usePermissions();
  const params = useSearchParams();
  const [consenting, setConsenting] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [allActions, setAllActions] = useState(false);
  const changes = useAppChanges(app);
  const tryInChat = useTryInChat();
  const authorization = useAppAuthorization(app, () =>
    toast.success(t("apps.connectedLumaro", { app: app.name, agent, capability: appCapability(app) })),
  );
  const status = appConnectionStatus(app);
  const deepLinked = useRef(false);
  useEffect(() => {
    if (deepLinked.current || params.get("connect") !== "1" || status === "connected") return;
    deepLinked.current = true;
    setConsenting(true);
  }, [params, status]);

  const section = params.get("section");
  useEffect(() => {
    if (section === "accounts" || section === "permissions") document.getElementById(section)?.scrollIntoView?.();
  }, [section]);

  const busy = authorization.state === "opening" || authorization.state === "waiting";
  const canTry = status === "connected" && app.enabled && tryInChat.ready;
  const actions = allActions ? app.tools : app.tools.slice(0, VISIBLE_ACTIONS);
  return (
    <>
      <header className="mb-5 flex items-start gap-3">
        <AppLogo app={app} size={40} />
        <div className="min-w-0 flex-1">
          <h1 className="mx-0 my-1 text-[24px] font-semibold">{app.name}</h1>
          <p className="m-0 text-[13px] text-muted-foreground">
            {app.description ?? t("apps.detail.fallbackDescription", { app: app.name, agent })}
          </p>
        </div>
        <AppOptions app={app} onDisconnect={() => setConfirming(true)} />
        {status === "connected" ? (
          <button
            type="button"
            className={BUTTON_CLASS}
            disabled={!tryInChat.ready || !app.enabled}
            onClick={() => tryInChat.draft(t("apps.tryPrompt", { app: app.name }))}
          >
            {t("apps.tryInChat")}
          </button>
        ) : (
          <button type="button" className={BUTTON_CLASS} disabled={busy} onClick={() => setConsenting(true)}>
            {authorization.state === "opening" ? (
              <>
                <Spinner size={12} /> {t("apps.openingSignIn")}
              </>
            ) : (
              t(status === "reconnect" ? "apps.reconnectNamed" : "apps.connectNamed", { app: app.name })
            )}
          </button>
        )}
      </header>
      <AuthorizationLine authorization={authorization} name={app.name} onStartOver={() => setConsenting(true)} />
      <RowGroup title={`${t("apps.detail.canDo", { agent })} (${app.tools.length})`} testId="app-actions">
        {app.tools.length === 0 && <li className="px-3 py-2.5 text-[13px]">{t("apps.actionsUnavailable")}</li>}
        {actions.map((tool) => (
          <ActionRow
            key={tool.slug}
            label={actionLabel(tool, app.slug)}
            description={tool.description}
            onTry={
              canTry
                ? (label) => tryInChat.draft(t("apps.actionPrompt", { app: app.name, action: label.toLowerCase() }))
                : undefined
            }
          />
        ))}
        <ShowMoreRow hidden={!allActions && app.tools.length > VISIBLE_ACTIONS} onShow={() => setAllActions(true)} />
      </RowGroup>
      {status !== "connected" && (
        <p className="-mt-4 mb-6 text-[12px] text-muted-foreground">
          {t("apps.detail.connectToTry", { app: app.name })}
        </p>
      )}
      {app.installed && <AppPermissions app={app} />}
      <div id="accounts">
        <AppAccounts app={app} agent={agent} changes={changes} onConnect={() => setConsenting(true)} />
      </div>
      {app.categories.length > 0 && (
        <RowGroup title={t("apps.information")}>
          <li className="flex justify-between px-3 py-2.5 text-[13px]">
            <span>{t("apps.category")}</span>
            <span>{app.categories.map((category) => category.name).join(", ")}</span>
          </li>
        </RowGroup>
      )}
      {consenting && (
        <ConnectConsent
          app={app}
          agent={agent}
          permissions={permissions.data}
          onClose={() => setConsenting(false)}
          onConnect={() => {
            setConsenting(false);
            authorization.start();
          }}
        />
      )}
      <DisconnectAppDialog
        app={app}
        agent={agent}
        open={confirming}
        changes={changes}
        onClose={() => setConfirming(false)}
      />
    </>
  );
}

function AuthorizationLine({
  authorization,
  name,
  onStartOver,
}: {
  authorization: AppAuthorization;
  name: string;
  onStartOver(): void;
}) {
  if (authorization.state !== "waiting" && authorization.state !== "timed-out") return null;
  const waiting = authorization.state === "waiting";
  return (
    <div
      role="status"
      className="mb-5 flex flex-wrap items-center gap-2 rounded-xl border border-border px-3 py-2 text-[13px]"
    >
      {waiting && <Spinner size={14} />}
      <span className="flex-1">
        {t(waiting ? "apps.authorization.signIn" : "apps.authorization.noReply", { name })}
      </span>
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={authorization.checkAgain}>
        {t("apps.checkAgain")}
      </button>
      <button
        type="button"
        className={SECONDARY_BUTTON_CLASS}
        onClick={() => {
          authorization.stop();
          if (!waiting) onStartOver();
        }}
      >
        {t(waiting ? "apps.stopWaiting" : "apps.startOver")}
      </button>
    </div>
  );
}

/** One action of the app; with `onTry`, choosing it drafts a request to use it. */
function ActionRow({
  label,
  description,
  onTry,
}: {
  label: string;
  description: string | null;
  onTry?: (label: string) => void;
}) {
  const body = (
    <>
      <span className="block text-[13px] font-medium">{label}</span>
      {description && <span className="block text-[12px] text-muted-foreground">{description}</span>}
    </>
  );
  return (
    <li className="px-3 py-2">
      {onTry ? (
        <button
          type="button"
          className="w-full cursor-pointer border-0 bg-transparent p-0 text-left text-inherit"
          onClick={() => onTry(label)}
        >
          {body}
        </button>
      ) : (
        body
      )}
    </li>
  );
}
