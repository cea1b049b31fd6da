/** The accounts of an app: their status, the primary one, disconnecting one, and connecting another. */
import { useState } from "react";
import type { AppDetail } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ConfirmDialog, OnOffSwitch, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { RowGroup } from "../permissions/SettingsPage";
import { accountStatusLabel, isActiveAccount } from "./app-status";
import type { useAppChanges } from "./useAppChanges";

type Account = AppDetail["accounts"][number];

export function AppAccounts({
  app,
  agent,
  changes,
  onConnect,
}: {
  app: AppDetail;
  agent: string;
  changes: ReturnType<typeof useAppChanges>;
  onConnect(): void;
}) {
  const [leaving, setLeaving] = useState<Account | null>(null);
  const enabledSwitch = app.installed && (
    <label className="flex items-center gap-1.5 text-[12px] font-normal">
      <OnOffSwitch
        aria-label={t("apps.on")}
        checked={app.enabled}
        disabled={changes.setEnabled.isPending}
        onChange={(checked) => changes.setEnabled.mutate(checked)}
      />
      {t("apps.on")}
    </label>
  );
  return (
    <RowGroup title={t("apps.accounts")} aside={enabledSwitch} testId="app-accounts">
      {app.accounts.map((account) => (
        <li key={account.id} className="flex items-center gap-2 px-3 py-2.5" data-account={account.id}>
          <div className="min-w-0 flex-1">
            <div className="text-[13px] font-medium">{account.label}</div>
            <div className="text-[12px] text-muted-foreground">{accountStatusLabel(account)}</div>
          </div>
          {isActiveAccount(account) && !account.is_default && (
            <button
              type="button"
              className={SECONDARY_BUTTON_CLASS}
              disabled={changes.makePrimary.isPending}
              onClick={() => changes.makePrimary.mutate(account.id)}
            >
              {t("apps.account.makePrimary")}
            </button>
          )}
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setLeaving(account)}>
            {t("apps.account.disconnect")}
          </button>
        </li>
      ))}
      <li className="px-3 py-2.5">
        <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={onConnect}>
          {t(app.accounts.length > 0 ? "apps.account.connectAnother" : "apps.account.connectYours")}
        </button>
      </li>
      <ConfirmDialog
        open={leaving !== null}
        title={t("apps.account.disconnectConfirm", { account: leaving?.label ?? "", app: app.name })}
        detail={t("apps.account.disconnectDetail", { agent })}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("apps.account.disconnect")}
        confirmDisabled={changes.disconnectAccount.isPending}
        onConfirm={() => changes.disconnectAccount.mutate(leaving!.id, { onSuccess: () => setLeaving(null) })}
        onCancel={() => setLeaving(null)}
      />
    </RowGroup>
  );
}
