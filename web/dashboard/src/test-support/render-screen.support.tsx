/**
 * Test support: renders a screen under the providers the application gives it
 * (query cache, platform API, navigation, and where asked the runtime, the
 * agent's stream and the side panel workspace), with a notice stack beside it.
 * Re-renders keep the same providers.
 */
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { ApplicationApiProvider, type ApplicationApi } from "@lumaro/client";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../application/runtime";
import { SidePanelWorkspace } from "../application/SidePanelWorkspace";
import { NavigationProvider, type ApplicationNavigation } from "../application/use-navigation";
import { ChatStreamProvider } from "../components/chat/ChatStreamProvider";
import type { StreamFactory } from "../lib/chat/stream-factory";

export interface ScreenSetting {
  readonly api: ApplicationApi;
  /** The navigation the screen sees, or a hook that makes it inside the tree. */
  readonly navigation: ApplicationNavigation | (() => ApplicationNavigation);
  /** Without one, the screen has no runtime provider. */
  readonly runtime?: ApplicationRuntime;
  /** Opens the agent's stream; without one, the screen has no stream provider. */
  readonly createStream?: StreamFactory;
  /** Puts the screen in the side panel workspace. */
  readonly workspace?: boolean;
  readonly queryClient?: QueryClient;
}

/** An agent's stream that never sends anything. */
export const quietStream: StreamFactory = () => ({ close: () => undefined });

/** A query cache that reports a failure at once instead of retrying. */
export const testQueryClient = () =>
  new QueryClient({ defaultOptions: { queries: { retry: false }, mutations: { retry: false } } });

function Navigation({ from, children }: { from: ScreenSetting["navigation"]; children: ReactNode }) {
  const navigation = typeof from === "function" ? from() : from;
  return <NavigationProvider navigation={navigation}>{children}</NavigationProvider>;
}

function wrap(setting: ScreenSetting & { queryClient: QueryClient }, ui: ReactNode) {
  const { api, navigation, runtime, createStream, workspace = false, queryClient } = setting;
  let tree: ReactNode = (
    <>
      {workspace ? <SidePanelWorkspace>{ui}</SidePanelWorkspace> : ui}
      <Toaster />
    </>
  );
  if (createStream) tree = <ChatStreamProvider createStream={createStream}>{tree}</ChatStreamProvider>;
  if (runtime) tree = <ApplicationRuntimeProvider runtime={runtime}>{tree}</ApplicationRuntimeProvider>;
  return (
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={api}>
        <Navigation from={navigation}>{tree}</Navigation>
      </ApplicationApiProvider>
    </QueryClientProvider>
  );
}

/** Renders `ui` under the setting's providers; `rerender` swaps the screen and keeps them. */
export function renderScreenWith(ui: ReactNode, setting: ScreenSetting) {
  const full = { ...setting, queryClient: setting.queryClient ?? testQueryClient() };
  const view = render(wrap(full, ui));
  return { ...view, queryClient: full.queryClient, rerender: (next: ReactNode) => view.rerender(wrap(full, next)) };
}
