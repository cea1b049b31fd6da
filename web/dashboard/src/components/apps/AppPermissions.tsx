/** An installed app's permissions on its page: the whole-app rule, each group and, folded, each action. */
import { useState } from "react";
import type { AppDetail, AppTool, PermissionRule } from "@lumaro/client";
import {
  actionLabel,
  actionRule,
  appPermissionAction,
  appPermissionGroups,
  groupDetail,
  groupTitle,
  type AppPermissionGroup,
  type PermissionDefaults,
} from "@lumaro/core";
import { t } from "@lumaro/localization";
import { usePermissions } from "../../hooks/access";
import { isActiveAccount } from "./app-status";
import { groupFallback, toolFallback } from "../permissions/permission-rule-behavior";
import { PermissionRow, SavedRuleRow } from "../permissions/PermissionRow";
import { ListSkeleton } from "../permissions/SettingsPage";
import { usePermissionChanges, type PermissionChanges } from "../permissions/usePermissionChanges";

const LINK_CLASS = "cursor-pointer border-0 bg-transparent p-0 text-[12px] font-medium text-primary";

interface Shared {
  readonly app: AppDetail;
  readonly rules: readonly PermissionRule[];
  readonly defaults: PermissionDefaults;
  readonly changes: PermissionChanges;
}

/** How many of the actions have a rule of their own or an exception. */
export function changedCount(rules: readonly PermissionRule[], tools: readonly Pick<AppTool, "slug">[]): number {
  return tools.filter((tool) => rules.some((rule) => rule.action === `composio:${tool.slug}`)).length;
}

export function AppPermissions({ app }: { app: AppDetail }) {
  const permissions = usePermissions();
  const changes = usePermissionChanges();
  return (
    <section id="permissions" data-testid="app-permissions" className="mb-6">
      <h2 className="m-0 text-[14px] font-semibold">{t("permissions.title")}</h2>
      <p className="mt-1 mb-2 text-[12px] text-muted-foreground">{t("apps.permissions.description")}</p>
      {permissions.isPending && <ListSkeleton rows={3} />}
      {permissions.isSuccess && (
        <Rows app={app} rules={permissions.data.rules} defaults={permissions.data.defaults} changes={changes} />
      )}
    </section>
  );
}

function Rows(shared: Shared) {
  const { app, rules, changes } = shared;
  const whole = actionRule(rules, appPermissionAction(app));
  const groups = appPermissionGroups(app.tools);
  const unknown = app.tools.filter((tool) => tool.category === "unknown");
  return (
    <ul className="m-0 grid list-none divide-y divide-border rounded-xl border border-border p-0">
      {whole && (
        <SavedRuleRow rule={whole} title={t("permissions.everythingIn", { app: app.name })} changes={changes} />
      )}
      {groups.map((group) => (
        <GroupRows key={group} group={group} {...shared} />
      ))}
      {unknown.length > 0 && (
        <ActionList
          label={groups.length === 0 ? t("apps.permissions.actions") : t("apps.permissions.otherActions")}
          tools={unknown}
          {...shared}
        />
      )}
    </ul>
  );
}

function GroupRows({ group, ...shared }: Shared & { group: AppPermissionGroup }) {
  const { app, rules, defaults, changes } = shared;
  const title = groupTitle(group);
  return (
    <>
      <PermissionRow
        action={appPermissionAction(app, group)}
        label={title}
        description={groupDetail(group)}
        rules={rules}
        fallback={groupFallback(app, group, rules, defaults)}
        changes={changes}
      />
      <ActionList
        label={t("apps.permissions.groupActions", { group: title.toLowerCase() })}
        tools={app.tools.filter((tool) => tool.category === group)}
        {...shared}
      />
    </>
  );
}

function ActionList({ label, tools, ...shared }: Shared & { label: string; tools: readonly AppTool[] }) {
  const { app, rules, defaults, changes } = shared;
  const [open, setOpen] = useState(false);
  const changed = changedCount(rules, tools);
  const accounts = app.accounts.filter(isActiveAccount);
  if (tools.length === 0) return null;
  const toggle = open
    ? t("apps.permissions.hide", { label })
    : changed > 0
      ? t("apps.permissions.showChanged", { count: tools.length, label, changed })
      : t("apps.permissions.show", { count: tools.length, label });
  return (
    <>
      <li className="py-1.5 pr-3 pl-9">
        <button type="button" className={LINK_CLASS} aria-expanded={open} onClick={() => setOpen(!open)}>
          {toggle}
        </button>
      </li>
      {open &&
        tools.map((tool) => {
          const action = `composio:${tool.slug}`;
          return (
            <PermissionRow
              key={tool.slug}
              indent
              action={action}
              label={actionLabel(tool, app.slug)}
              description={tool.description ?? undefined}
              rules={rules}
              fallback={toolFallback(app, tool, rules, defaults)}
              changes={changes}
              exception={tool.slug === "GMAIL_SEND_EMAIL" ? "recipient" : accounts.length > 1 ? "account" : undefined}
              accounts={accounts.map((account) => ({ id: account.id, label: account.label }))}
            />
          );
        })}
    </>
  );
}
