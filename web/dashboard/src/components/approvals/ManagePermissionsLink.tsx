import { t } from "@lumaro/localization";
import type { PermissionAction } from "@lumaro/client";
import { ClientLink } from "../../application/use-navigation";

/** Where an action's permissions are managed: its app's permission section, else the agent's permissions. */
export function permissionsRoute(action: Pick<PermissionAction, "app">): string {
  return action.app === undefined
    ? "/config/permissions"
    : `/apps/${encodeURIComponent(action.app)}?section=permissions`;
}

export function ManagePermissionsLink({ action }: { readonly action: PermissionAction }) {
  return (
    <ClientLink
      href={permissionsRoute(action)}
      className="text-[12px] text-muted-foreground underline underline-offset-2"
    >
      {t("tool.approval.managePermissions")}
    </ClientLink>
  );
}
