import { ArrowLeft, ArrowRight, PanelLeft } from "lucide-react";
import { t } from "@lumaro/localization";
import { useSidebar } from "../../../dashboard/src/application/sidebar-state";
import { useRouter } from "../../../dashboard/src/application/use-navigation";
import { DRAG_REGION_ATTRIBUTE } from "../desktop/window-gesture";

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
          className="desktop-toolbar__dismiss"
          aria-label={t("desktop.chrome.closeSidebar")}
          data-testid="sidebar-dismiss"
          onClick={() => sidebar.setOpen(false)}
        />
      )}
      <header className="desktop-toolbar" aria-label={t("desktop.chrome.toolbar")} data-testid="window-toolbar" {...{ [DRAG_REGION_ATTRIBUTE]: "" }}>
        <button
          type="button"
          className="icon-button"
          title={sidebarTitle}
          aria-label={sidebarTitle}
          aria-expanded={sidebar.open}
          data-testid="toolbar-sidebar"
          onClick={sidebar.toggle}
        >
          <PanelLeft size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="icon-button"
          title={t("desktop.chrome.back")}
          aria-label={t("desktop.chrome.back")}
          data-testid="toolbar-back"
          disabled={!navigation.canGoBack}
          onClick={navigation.back}
        >
          <ArrowLeft size={16} aria-hidden="true" />
        </button>
        <button
          type="button"
          className="icon-button"
          title={t("desktop.chrome.forward")}
          aria-label={t("desktop.chrome.forward")}
          data-testid="toolbar-forward"
          disabled={!navigation.canGoForward}
          onClick={navigation.forward}
        >
          <ArrowRight size={16} aria-hidden="true" />
        </button>
      </header>
    </>
  );
}
