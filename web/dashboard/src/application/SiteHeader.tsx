import { PanelLeft } from "lucide-react";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS } from "@lumaro/ui";
import { useAgentName } from "../hooks/platform";
import { siteHeaderContent } from "./page-title";
import { useSidebar } from "./sidebar-state";
import { usePathname } from "./use-navigation";

/** The header above a screen: a sidebar button on narrow windows and, where the page has none, a heading. */
export function SiteHeader() {
  const pathname = usePathname();
  const agentName = useAgentName();
  const sidebar = useSidebar();
  const content = siteHeaderContent(pathname, agentName);
  if (!content.shown || (!sidebar.narrow && content.heading === null)) return null;
  return (
    <header className="flex min-h-11 items-center gap-2 px-4" data-testid="site-header">
      {sidebar.narrow && (
        <button
          type="button"
          className={ICON_BUTTON_CLASS}
          title={t(sidebar.open ? "desktop.chrome.hideSidebar" : "desktop.chrome.showSidebar")}
          aria-label={t(sidebar.open ? "desktop.chrome.hideSidebar" : "desktop.chrome.showSidebar")}
          onClick={sidebar.toggle}
        >
          <PanelLeft size={16} aria-hidden="true" />
        </button>
      )}
      {content.heading !== null && <h1 className="m-0 text-[16px] font-semibold">{content.heading}</h1>}
    </header>
  );
}
