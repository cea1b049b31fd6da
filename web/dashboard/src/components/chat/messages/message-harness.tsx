/** The providers a message needs, over a stubbed platform and desktop, for the message tests. */
import { render } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { ApplicationApiProvider, type ApplicationApi } from "@lumaro/client";
import type { ReactElement } from "react";
import { vi } from "vitest";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../../application/runtime";
import { SidePanelWorkspace } from "../../../application/SidePanelWorkspace";
import { NavigationProvider } from "../../../application/use-navigation";
import type { ConversationMessage } from "../../../lib/chat/messages";
import type { StreamFactory } from "../../../lib/chat/stream-factory";
import { ChatStreamProvider } from "../ChatStreamProvider";
import { markdownRenderer } from "../markdown-code";
import { stubNavigation } from "../navigation.support";
import { ChatMessage, type ChatMessageProps } from "./ChatMessage";

// Messages show their text in their first frame, as in a thread that opened once the renderer was there.
await markdownRenderer.preload();

const quietStream: StreamFactory = () => ({ close: () => {} });

export function renderMessage(ui: ReactElement, api: Partial<ApplicationApi> = {}) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const openExternal = vi.fn(async (_url: string) => {});
  const navigation = stubNavigation();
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

const NONE = new Map<string, never>();

/** One message of chat "c1" as the thread shows it, settled and with nothing to decide unless told. */
export function renderChatMessage(
  message: ConversationMessage,
  props: Partial<ChatMessageProps> = {},
  api: Partial<ApplicationApi> = {},
) {
  return renderMessage(
    <ChatMessage
      message={message}
      chatId="c1"
      agentName="Nova"
      streaming={false}
      settled={false}
      opensDay={false}
      decisions={NONE}
      pending={NONE}
      {...props}
    />,
    api,
  );
}
