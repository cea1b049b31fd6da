/** Pieces shared by the app lists and the app page. */
import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { Menu } from "@base-ui/react/menu";
import { MoreHorizontal } from "lucide-react";
import {
  ConfirmDialog,
  ICON_BUTTON_CLASS,
  MENU_ITEM_CLASS,
  POPUP_CLASS,
  SECONDARY_BUTTON_CLASS,
  StatePlaceholder,
} from "@lumaro/ui";
import { AppLogo } from "./AppLogo";
import { useCopyAppLink } from "./useTryInChat";
import { ClientLink } from "../../application/use-navigation";
import type { useAppChanges } from "./useAppChanges";

export function appPage(slug: string): string {
  return `/apps/${encodeURIComponent(slug)}`;
}

/** An app's logo, name and one line about it, linking to its page. */
export function AppLink({
  app,
  detail,
}: {
  app: { slug: string; name: string; logo: string | null };
  detail: ReactNode;
}) {
  return (
    <ClientLink href={appPage(app.slug)} className="flex min-w-0 flex-1 items-center gap-3 text-inherit no-underline">
      <AppLogo app={app} />
      <span className="min-w-0">
        <span className="block text-[13px] font-medium">{app.name}</span>
        <span className="block text-[12px] text-muted-foreground">{detail}</span>
      </span>
    </ClientLink>
  );
}

/** Asks before removing the app and every one of its accounts. */
export function DisconnectAppDialog({
  app,
  agent,
  open,
  changes,
  onClose,
}: {
  app: { name: string };
  agent: string;
  open: boolean;
  changes: ReturnType<typeof useAppChanges>;
  onClose(): void;
}) {
  return (
    <ConfirmDialog
      open={open}
      title={t("apps.disconnectConfirm", { app: app.name })}
      detail={t("apps.disconnectConfirmDetail", { agent, app: app.name })}
      cancelLabel={t("common.cancel")}
      confirmLabel={changes.uninstall.isPending ? t("apps.disconnecting") : t("apps.disconnect")}
      confirmDisabled={changes.uninstall.isPending}
      onConfirm={() => changes.uninstall.mutate(undefined, { onSuccess: onClose })}
      onCancel={onClose}
    />
  );
}

/** The last row of a list that shows only its first few entries until asked for the rest. */
export function ShowMoreRow({ hidden, onShow }: { hidden: boolean; onShow(): void }) {
  if (!hidden) return null;
  return (
    <li className="px-3 py-2">
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={onShow}>
        {t("apps.showMore")}
      </button>
    </li>
  );
}

export interface OptionsMenuItem {
  readonly label: string;
  onSelect(): void;
}

/** A row's or a page's "…" menu. */
export function OptionsMenu({ label, items }: { label: string; items: readonly OptionsMenuItem[] }) {
  return (
    <Menu.Root>
      <Menu.Trigger className={ICON_BUTTON_CLASS} aria-label={label}>
        <MoreHorizontal size={16} aria-hidden />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="bottom" align="end" sideOffset={4}>
          <Menu.Popup className={`${POPUP_CLASS} z-40 min-w-44`}>
            {items.map((item) => (
              <Menu.Item key={item.label} className={MENU_ITEM_CLASS} onClick={item.onSelect}>
                {item.label}
              </Menu.Item>
            ))}
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}

/** An app page's options: copy its link and, once installed, disconnect it. */
export function AppOptions({
  app,
  onDisconnect,
}: {
  app: { slug: string; name: string; installed: boolean };
  onDisconnect(): void;
}) {
  const copy = useCopyAppLink();
  const items: OptionsMenuItem[] = [{ label: t("apps.copyLink"), onSelect: () => void copy(app.slug) }];
  if (app.installed) items.push({ label: t("apps.disconnectNamed", { app: app.name }), onSelect: onDisconnect });
  return <OptionsMenu label={t("apps.options", { app: app.name })} items={items} />;
}

/** A list of apps that couldn't load, with a retry. */
export function AppsLoadFailed({ onRetry }: { onRetry(): void }) {
  return (
    <StatePlaceholder
      alert
      title={t("apps.connected.loadFailed")}
      detail={t("apps.checkConnection")}
      actionLabel={t("common.tryAgain")}
      onAction={onRetry}
    />
  );
}
