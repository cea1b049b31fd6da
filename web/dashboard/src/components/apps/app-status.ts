/** How an app and its accounts read, and how a finished sign-in is recognised. */
import type { App, AppDetail } from "@lumaro/client";
import { APP_PERMISSION_GROUPS, appPermissionGroups } from "@lumaro/core";
import { localization, t } from "@lumaro/localization";

export type AppConnectionStatus = "connected" | "reconnect" | "available";

export function appConnectionStatus(app: Pick<App, "connected" | "installed">): AppConnectionStatus {
  if (app.connected) return "connected";
  return app.installed ? "reconnect" : "available";
}

type Account = AppDetail["accounts"][number];

const PENDING = new Set(["INITIATED", "INITIALIZING", "PENDING"]);

export function isActiveAccount(account: Pick<Account, "status">): boolean {
  return account.status.toUpperCase() === "ACTIVE";
}

export function accountStatusLabel(account: Pick<Account, "status" | "is_default">): string {
  const status = account.status.toUpperCase();
  if (status === "ACTIVE") return t(account.is_default ? "apps.account.primary" : "apps.accountStatus.connected");
  if (status === "EXPIRED") return t("apps.accountStatus.expired");
  if (PENDING.has(status)) return t("apps.accountStatus.pending");
  return t("apps.status.needsReconnection");
}

/** The ids of the app's active accounts, remembered when a sign-in starts. */
export function activeAccountIds(app: Pick<AppDetail, "accounts"> | undefined): Set<string> {
  return new Set((app?.accounts ?? []).filter(isActiveAccount).map((account) => account.id));
}

/** Whether the app now has an active account that was not there when the sign-in started. */
export function hasNewActiveAccount(app: Pick<AppDetail, "accounts">, remembered: ReadonlySet<string>): boolean {
  return app.accounts.some((account) => isActiveAccount(account) && !remembered.has(account.id));
}

/** What the agent can now do in the app: "read, edit and send in Gmail", or "use Gmail". */
export function appCapability(app: Pick<AppDetail, "name" | "tools">): string {
  const groups = appPermissionGroups(app.tools);
  if (groups.length === 0) return t("apps.capability.use", { app: app.name });
  const words = APP_PERMISSION_GROUPS.filter((group) => groups.includes(group)).map((group) =>
    t(`apps.capability.${group}`),
  );
  return t("apps.capability.inApp", {
    actions: localization.formatList(words, { type: "conjunction" }),
    app: app.name,
  });
}
