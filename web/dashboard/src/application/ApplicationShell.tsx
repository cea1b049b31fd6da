import type { CSSProperties, ReactNode } from "react";
import { LanguageSync } from "@lumaro/localization";
import { LazySearchDialog } from "../components/search/LazySearchDialog";
import { SearchProvider } from "../components/search/SearchProvider";
import { useAgentConfig } from "../hooks/platform";
import { RoutedScreen } from "./RoutedScreen";
import { Sidebar } from "./Sidebar";
import { SidePanelWorkspace } from "./SidePanelWorkspace";
import { SiteHeader } from "./SiteHeader";
import { SidebarProvider, useSidebar } from "./sidebar-state";
import { usePathname } from "./use-navigation";
import { WindowTitle } from "./WindowTitle";

const FRAME_SIZES = { "--sidebar-width": "17.5rem", "--header-height": "3rem" } as CSSProperties;

function AccountLanguageSync() {
  return <LanguageSync language={useAgentConfig().data?.user.language} />;
}

interface ShellProps {
  readonly toolbar?: ReactNode;
  readonly sidebarHeader?: ReactNode;
  /** Rendered inside the shell's providers, for the host's own handlers. */
  readonly children?: ReactNode;
}

function ShellFrame({ toolbar, sidebarHeader, children }: ShellProps) {
  const sidebar = useSidebar();
  return (
    <div
      className="relative flex h-full overflow-hidden bg-background text-foreground"
      data-sidebar={sidebar.open ? "open" : "closed"}
      data-narrow={sidebar.narrow}
      style={FRAME_SIZES}
    >
      {toolbar}
      <Sidebar header={sidebarHeader} />
      <main className="flex min-w-0 flex-1 flex-col pt-[var(--header-height)]" data-testid="workspace-main">
        <SidePanelWorkspace>
          <SiteHeader />
          <RoutedScreen />
          <LazySearchDialog />
        </SidePanelWorkspace>
      </main>
      {children}
    </div>
  );
}

/**
 * The signed-in frame shared by the application's screens: search, window
 * title, language sync, sidebar, toolbar and the routed screen with the side
 * panel beside it.
 */
export function ApplicationShell({ toolbar, sidebarHeader, children }: ShellProps) {
  const pathname = usePathname();
  return (
    <SearchProvider>
      <WindowTitle />
      <AccountLanguageSync />
      <SidebarProvider pathname={pathname}>
        <ShellFrame toolbar={toolbar} sidebarHeader={sidebarHeader}>
          {children}
        </ShellFrame>
      </SidebarProvider>
    </SearchProvider>
  );
}
