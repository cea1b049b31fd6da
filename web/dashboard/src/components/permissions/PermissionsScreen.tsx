import { Globe, SquareTerminal } from "lucide-react";
import type { App, AppTool, PermissionRule } from "@lumaro/client";
import {
  AGENT_PERMISSION_ACTIONS,
  actionRule,
  agentActionDescription,
  agentActionLabel,
  appPermissionAction,
  appPermissionGroups,
  errorText,
  groupDetail,
  groupTitle,
  ruleApp,
  ruleTitle,
  type PermissionDefaults,
} from "@lumaro/core";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useState } from "react";
import { ClientLink } from "../../application/use-navigation";
import { useAppDetail, useConnectedApps, usePermissions } from "../../hooks/access";
import { AppLogo } from "../apps/AppLogo";
import { useMcpServers } from "../apps/McpServerScreen";
import { ExceptionSheet } from "./ExceptionSheet";
import { builtinFallback, groupFallback } from "./permission-rule-behavior";
import { PermissionRow, SavedRuleRow } from "./PermissionRow";
import { ListSkeleton, PageHeader, RowGroup, SettingsPage } from "./SettingsPage";
import { usePermissionChanges, type PermissionChanges } from "./usePermissionChanges";

export function PermissionsScreen() {
  const permissions = usePermissions();
  const apps = useConnectedApps();
  const servers = useMcpServers();
  const changes = usePermissionChanges();
  const [adding, setAdding] = useState(false);
  const header = (
    <PageHeader
      title={t("permissions.title")}
      description={t("permissions.description")}
      action={
        permissions.isSuccess && (
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setAdding(true)}>
            {t("permissions.addAnException")}
          </button>
        )
      }
    />
  );
  if (permissions.isPending)
    return (
      <SettingsPage testId="screen-permissions">
        {header}
        <ListSkeleton rows={5} testId="permissions-loading" />
      </SettingsPage>
    );
  if (permissions.isError)
    return (
      <SettingsPage testId="screen-permissions">
        {header}
        <StatePlaceholder
          alert
          title={t("permissions.loadFailed")}
          detail={errorText(permissions.error)}
          actionLabel={t("common.tryAgain")}
          onAction={() => void permissions.refetch()}
        />
      </SettingsPage>
    );
  const { rules, defaults } = permissions.data;
  const connected = apps.data ?? [];
  const others = rules.filter(
    (rule) => !rule.action.startsWith("builtin:") && ruleApp(rule.action, connected) === undefined,
  );
  return (
    <SettingsPage testId="screen-permissions">
      {header}
      <RowGroup title={t("permissions.computer")} testId="permissions-computer">
        {AGENT_PERMISSION_ACTIONS.map((action) => (
          <PermissionRow
            key={action.value}
            action={action.value}
            label={agentActionLabel(action)}
            description={agentActionDescription(action)}
            icon={action.value.includes("web") ? <Globe size={16} /> : <SquareTerminal size={16} />}
            rules={rules}
            fallback={builtinFallback(action.value, defaults)}
            changes={changes}
            exception={action.value === "builtin:web_fetch" ? "website" : undefined}
          />
        ))}
      </RowGroup>
      {connected.map((app) => (
        <AppPermissions key={app.slug} app={app} rules={rules} defaults={defaults} changes={changes} />
      ))}
      {others.length > 0 && (
        <RowGroup title={t("permissions.otherRules")} testId="permissions-other">
          {others.map((rule) => (
            <SavedRuleRow key={rule.id} rule={rule} title={ruleTitle(rule, connected)} changes={changes} />
          ))}
        </RowGroup>
      )}
      {adding && (
        <ExceptionSheet
          rules={rules}
          apps={connected}
          servers={servers.data ?? []}
          changes={changes}
          onClose={() => setAdding(false)}
        />
      )}
    </SettingsPage>
  );
}

function AppPermissions({
  app,
  rules,
  defaults,
  changes,
}: {
  app: App;
  rules: readonly PermissionRule[];
  defaults: PermissionDefaults;
  changes: PermissionChanges;
}) {
  const detail = useAppDetail(app.slug);
  const whole = actionRule(rules, appPermissionAction(app));
  const link = (
    <ClientLink
      href={`/apps/${encodeURIComponent(app.slug)}?section=permissions`}
      className="text-[12px] font-medium text-primary"
    >
      {t("permissions.eachAction")}
    </ClientLink>
  );
  const title = (
    <>
      <AppLogo app={app} size={16} />
      {app.name}
    </>
  );
  return (
    <RowGroup title={title} aside={link} testId={`permissions-app-${app.slug}`}>
      {whole && (
        <SavedRuleRow rule={whole} title={t("permissions.everythingIn", { app: app.name })} changes={changes} />
      )}
      {detail.isPending && (
        <li className="px-3 py-2.5 text-[13px] text-muted-foreground">{t("permissions.appLoading")}</li>
      )}
      {detail.isError && (
        <li className="flex items-center justify-between px-3 py-2.5 text-[13px]">
          {t("permissions.appFailed", { app: app.name })}
          <button
            type="button"
            className="cursor-pointer border-0 bg-transparent text-primary"
            onClick={() => void detail.refetch()}
          >
            {t("common.tryAgain")}
          </button>
        </li>
      )}
      {detail.isSuccess && (
        <GroupRows app={app} tools={detail.data.tools} rules={rules} defaults={defaults} changes={changes} />
      )}
    </RowGroup>
  );
}

function GroupRows({
  app,
  tools,
  rules,
  defaults,
  changes,
}: {
  app: App;
  tools: readonly Pick<AppTool, "category">[];
  rules: readonly PermissionRule[];
  defaults: PermissionDefaults;
  changes: PermissionChanges;
}) {
  const groups = appPermissionGroups(tools);
  if (groups.length === 0)
    return (
      <li className="px-3 py-2.5">
        <div className="text-[13px] font-medium">{t("permissions.noGroups")}</div>
        <div className="text-[12px] text-muted-foreground">{t("permissions.noGroupsDetail")}</div>
      </li>
    );
  return groups.map((group) => (
    <PermissionRow
      key={group}
      action={appPermissionAction(app, group)}
      label={groupTitle(group)}
      description={groupDetail(group)}
      rules={rules}
      fallback={groupFallback(app, group, rules, defaults)}
      changes={changes}
    />
  ));
}
