/**
 * Test support for screens: a stub platform API, a navigation that follows
 * its own pushes and replaces, the side panel workspace and a notice stack.
 */
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { Toaster } from "sonner";
import { ApplicationApiProvider, type ApplicationApi } from "@lumaro/client";
import { SidePanelWorkspace } from "../application/SidePanelWorkspace";
import { NavigationProvider, type ApplicationNavigation } from "../application/use-navigation";
import { ChatStreamProvider } from "../components/chat/ChatStreamProvider";
import type { StreamFactory } from "../lib/chat/stream-factory";

export interface RecordedNavigation {
  /** Every route pushed or replaced, in order. */
  readonly routes: string[];
  current: string;
}

function TestNavigation({
  start,
  record,
  children,
}: {
  start: string;
  record: RecordedNavigation;
  children: ReactNode;
}) {
  const [route, setRoute] = useState(start);
  const go = (href: string) => {
    record.routes.push(href);
    record.current = href;
    setRoute(href);
  };
  const [pathname, search = ""] = route.split("?");
  const navigation: ApplicationNavigation = {
    pathname: pathname!,
    searchParams: new URLSearchParams(search),
    canGoBack: false,
    canGoForward: false,
    scrollToTop: false,
    push: go,
    replace: go,
    back: () => undefined,
    forward: () => undefined,
    refresh: () => undefined,
  };
  return <NavigationProvider navigation={navigation}>{children}</NavigationProvider>;
}

const quietStream: StreamFactory = () => ({ close: () => {} });

const AGENT_CONFIG = { agent: { name: "Sam" }, autonomy: { paused: false } };

/** Renders a screen inside the side panel workspace at a route, over the given platform calls. */
export function renderScreen(ui: ReactNode, api: Partial<ApplicationApi>, options: { route?: string } = {}) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });
  const record: RecordedNavigation = { routes: [], current: options.route ?? "/home" };
  const stub = {
    getConfig: async () => AGENT_CONFIG,
    getHomeChat: async () => ({ id: "home-session", chat_id: "home-1" }),
    listJobs: async () => [],
    listApprovals: async () => [],
    ...api,
  } as unknown as ApplicationApi;
  const view = render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={stub}>
        <TestNavigation start={record.current} record={record}>
          <ChatStreamProvider createStream={quietStream}>
            <SidePanelWorkspace>{ui}</SidePanelWorkspace>
            <Toaster />
          </ChatStreamProvider>
        </TestNavigation>
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return { ...view, queryClient, navigation: record };
}
