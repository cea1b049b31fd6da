/** What connecting an app gives the agent, asked before the provider's sign-in page opens. */
import { Dialog } from "@base-ui/react/dialog";
import type { AppDetail, PermissionSettings } from "@lumaro/client";
import { actionRule, appPermissionAction, appPermissionGroups, groupDetail, groupTitle } from "@lumaro/core";
import { localization, t } from "@lumaro/localization";
import { BACKDROP_CLASS, DIALOG_TITLE_CLASS, dialogClass, FormActions } from "@lumaro/ui";
import { groupFallback } from "../permissions/permission-rule-behavior";

const ASKED = {
  send: "apps.consent.sends",
  share: "apps.consent.shares",
  delete: "apps.consent.deletes",
  pay: "apps.consent.pays",
} as const;

/** The consequential things the agent still asks about in this app, as one phrase, or null. */
export function asksBefore(app: AppDetail, permissions: PermissionSettings | undefined): string | null {
  const rules = permissions?.rules ?? [];
  const asked = appPermissionGroups(app.tools).filter((group): group is keyof typeof ASKED => {
    if (!(group in ASKED)) return false;
    const own = actionRule(rules, appPermissionAction(app, group));
    return (own?.effect ?? groupFallback(app, group, rules, permissions?.defaults)) === "ask";
  });
  if (asked.length === 0) return null;
  return localization.formatList(
    asked.map((group) => t(ASKED[group])),
    { type: "disjunction" },
  );
}

export function ConnectConsent({
  app,
  agent,
  permissions,
  onConnect,
  onClose,
}: {
  app: AppDetail;
  agent: string;
  permissions: PermissionSettings | undefined;
  onConnect(): void;
  onClose(): void;
}) {
  const groups = appPermissionGroups(app.tools);
  const asks = asksBefore(app, permissions);
  return (
    <Dialog.Root open onOpenChange={(open) => !open && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass("w-[min(440px,calc(100vw-32px))]")} data-testid="connect-consent">
          <Dialog.Title className={DIALOG_TITLE_CLASS}>{t("apps.connectNamed", { app: app.name })}</Dialog.Title>
          <Dialog.Description className="mx-0 mt-0 mb-3 text-[13px] text-muted-foreground">
            {t("apps.consent.description", { agent, app: app.name })}
          </Dialog.Description>
          <h3 className="mx-0 mt-0 mb-1.5 text-[13px] font-semibold">{t("apps.consent.access", { agent })}</h3>
          {groups.length === 0 ? (
            <p className="m-0 text-[13px]">{t("apps.actionsUnavailable")}</p>
          ) : (
            <ul className="m-0 grid list-none gap-1 p-0 text-[13px]">
              {groups.map((group) => (
                <li key={group}>
                  <strong>{groupTitle(group)}</strong> · {groupDetail(group)}
                </li>
              ))}
            </ul>
          )}
          {asks !== null && (
            <p className="mt-3 mb-0 text-[13px]">{t("apps.consent.asksBefore", { agent, actions: asks })}</p>
          )}
          <p className="mt-2 mb-0 text-[13px] text-muted-foreground">{t("apps.consent.disconnectAnytime")}</p>
          <FormActions
            cancelLabel={t("common.cancel")}
            submitLabel={t("apps.connectNamed", { app: app.name })}
            onSubmit={onConnect}
          />
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
