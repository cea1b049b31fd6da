/** Permission groups of connected apps, and which app, server or title a saved rule belongs to. */
import type { App, AppTool, PermissionCategory, PermissionRule } from "@lumaro/client";
import { t, type MessageKey } from "@lumaro/localization";
import { actionLabel } from "./permission-rules";

export const APP_PERMISSION_GROUPS = ["read", "write", "send", "share", "delete", "pay"] as const;
export type AppPermissionGroup = (typeof APP_PERMISSION_GROUPS)[number];

export function groupTitle(group: AppPermissionGroup): string {
  return t(`core.permission.group.${group}.title` as MessageKey);
}

export function groupDetail(group: AppPermissionGroup): string {
  return t(`core.permission.group.${group}.detail` as MessageKey);
}

/** The groups whose category occurs among the app's tools, in group order. */
export function appPermissionGroups(tools: readonly Pick<AppTool, "category">[]): AppPermissionGroup[] {
  const categories = new Set<PermissionCategory>(tools.map((tool) => tool.category));
  return APP_PERMISSION_GROUPS.filter((group) => categories.has(group));
}

/** The action of a whole app ("app:gmail") or of one of its groups ("app:gmail:send"). */
export function appPermissionAction(app: Pick<App, "slug">, group?: AppPermissionGroup): string {
  const whole = `app:${app.slug.toLowerCase()}`;
  return group === undefined ? whole : `${whole}:${group}`;
}

function longestSlug<T extends Pick<App, "slug">>(
  apps: readonly T[],
  matches: (slug: string) => boolean,
): T | undefined {
  return apps
    .filter((app) => matches(app.slug))
    .reduce<T | undefined>((best, app) => (best && best.slug.length >= app.slug.length ? best : app), undefined);
}

/** The connected app a rule's action belongs to, if any. */
export function ruleApp<T extends Pick<App, "slug">>(action: string, apps: readonly T[]): T | undefined {
  if (action.startsWith("app:")) {
    const slug = action.slice(4).split(":")[0]!;
    return apps.find((app) => app.slug.toLowerCase() === slug);
  }
  if (action.startsWith("composio:")) {
    const tool = action.slice("composio:".length);
    return longestSlug(apps, (slug) => tool.startsWith(`${slug.toUpperCase()}_`));
  }
  return undefined;
}

function isGroup(value: string | undefined): value is AppPermissionGroup {
  return (APP_PERMISSION_GROUPS as readonly (string | undefined)[]).includes(value);
}

/** The title of a rule listed on its own, among "Other rules". */
export function ruleTitle(rule: Pick<PermissionRule, "action">, apps: readonly Pick<App, "slug" | "name">[]): string {
  const [family, first = "", second] = rule.action.split(":");
  if (family === "mcp")
    return second === undefined
      ? t("permissions.rule.mcpServer", { server: first })
      : t("permissions.rule.mcpTool", { server: first, action: second });
  if (family === "app") {
    const app = ruleApp(rule.action, apps)?.name ?? first;
    return isGroup(second)
      ? t("permissions.rule.appGroup", { app, group: groupTitle(second).toLowerCase() })
      : t("permissions.rule.appEverything", { app });
  }
  return actionLabel({ slug: first, name: first }, "");
}

/** Where an action comes from, for the exception sheet's first picker. */
export function sourceForAction(
  action: string,
  apps: readonly Pick<App, "slug">[],
  servers: readonly { name: string }[],
): string {
  if (action === "" || action.startsWith("builtin:")) return "builtin";
  if (action.startsWith("composio:")) {
    const app = ruleApp(action, apps);
    if (app) return `composio:${app.slug}`;
  }
  const server = servers.find((candidate) => action.startsWith(`mcp:${candidate.name}:`));
  return server ? `mcp:${server.name}` : "custom";
}
