/** The providers a message needs, over a stubbed platform and desktop, for the message tests. */
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { ApplicationApiProvider, type ApplicationApi } from "@lumaro/client";
import type { ReactElement } from "react";
import { vi } from "vitest";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../../application/runtime";
import { SidePanelWorkspace } from "../../../application/SidePanelWorkspace";
import { NavigationProvider, type ApplicationNavigation } from "../../../application/use-navigation";
import type { StreamFactory } from "../../../lib/chat/stream-factory";
import { ChatStreamProvider } from "../ChatStreamProvider";

const quietStream: StreamFactory = () => ({ close: () => {} });

export function renderMessage(ui: ReactElement, api: Partial<ApplicationApi> = {}) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const openExternal = vi.fn(async (_url: string) => {});
  const navigation = {
    pathname: "/home",
    searchParams: new URLSearchParams(),
    canGoBack: false,
    canGoForward: false,
    scrollToTop: false,
    push: vi.fn(),
    replace: vi.fn(),
    back: vi.fn(),
    forward: vi.fn(),
    refresh: vi.fn(),
  } satisfies ApplicationNavigation;
  const runtime = { platform: "desktop", openExternal } as unknown as ApplicationRuntime;
  const platform = {
    getConfig: () => new Promise(() => {}),
    getActivityRun: () => new Promise(() => {}),
    ...api,
  } as unknown as ApplicationApi;
  const view = render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={platform}>
        <ApplicationRuntimeProvider runtime={runtime}>
          <NavigationProvider navigation={navigation}>
            <ChatStreamProvider createStream={quietStream}>
              <SidePanelWorkspace>{ui}</SidePanelWorkspace>
            </ChatStreamProvider>
          </NavigationProvider>
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return { ...view, openExternal, navigation, queryClient };
}
