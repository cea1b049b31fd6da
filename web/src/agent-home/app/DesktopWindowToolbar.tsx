import { ArrowLeft, ArrowRight, PanelLeft } from "lucide-react";
import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";
import { useSidebar } from "../../../dashboard/src/application/sidebar-state";
import { useRouter } from "../../../dashboard/src/application/use-navigation";
import { DRAG_REGION_ATTRIBUTE } from "../desktop/window-gesture";

function ToolbarButton(props: {
  label: string;
  testId: string;
  enabled: boolean;
  onClick: () => void;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      className={ICON_BUTTON_CLASS}
      title={props.label}
      aria-label={props.label}
      data-testid={props.testId}
      disabled={!props.enabled}
      onClick={props.onClick}
    >
      {props.children}
    </button>
  );
}

/**
 * The window's own toolbar (the window has no drawn title bar): a drag
 * region with the sidebar button and back and forward, and on narrow windows
 * a layer over the page that closes the open sidebar.
 */
export function DesktopWindowToolbar() {
  const sidebar = useSidebar();
  const navigation = useRouter();
  const sidebarTitle = t(sidebar.open ? "desktop.chrome.hideSidebar" : "desktop.chrome.showSidebar");
  return (
    <>
      {sidebar.open && sidebar.narrow && (
        <button
          type="button"
          className="fixed inset-0 z-[19] cursor-default border-0 bg-black/24 p-0"
          aria-label={t("desktop.chrome.closeSidebar")}
          data-testid="sidebar-dismiss"
          onClick={() => sidebar.setOpen(false)}
        />
      )}
      <header
        className="pointer-events-auto absolute inset-x-0 top-0 z-30 flex h-[var(--header-height,3rem)] items-center gap-0.5 pl-[84px]"
        aria-label={t("desktop.chrome.toolbar")}
        data-testid="window-toolbar"
        {...{ [DRAG_REGION_ATTRIBUTE]: "" }}
      >
        <button
          type="button"
          className={ICON_BUTTON_CLASS}
          title={sidebarTitle}
          aria-label={sidebarTitle}
          aria-expanded={sidebar.open}
          data-testid="toolbar-sidebar"
          onClick={sidebar.toggle}
        >
          <PanelLeft size={16} aria-hidden="true" />
        </button>
        <ToolbarButton
          label={t("desktop.chrome.back")}
          testId="toolbar-back"
          enabled={navigation.canGoBack}
          onClick={navigation.back}
        >
          <ArrowLeft size={16} aria-hidden="true" />
        </ToolbarButton>
        <ToolbarButton
          label={t("desktop.chrome.forward")}
          testId="toolbar-forward"
          enabled={navigation.canGoForward}
          onClick={navigation.forward}
        >
          <ArrowRight size={16} aria-hidden="true" />
        </ToolbarButton>
      </header>
    </>
  );
}
