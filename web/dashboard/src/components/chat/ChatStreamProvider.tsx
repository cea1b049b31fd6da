import { createContext, useContext, useEffect, useState, type ReactNode } from "react";
import { useQueryClient } from "@tanstack/react-query";
import { Outbox, useApplicationApi } from "@lumaro/client";
import { approvalSync } from "../../lib/approvals/cache";
import { ChatActionSender } from "../../lib/chat/action-sender";
import { AgentChatTransport } from "../../lib/chat/chat-transport";
import { ChatTabState } from "../../lib/chat/chat-tab-state";
import { StreamConnectionStore } from "../../lib/chat/connection-store";
import { ChatDraftStore } from "../../lib/chat/drafts";
import type { SendInput } from "../../lib/chat/reply-stream";
import { RunRecovery } from "../../lib/chat/run-recovery";
import type { StreamFactory } from "../../lib/chat/stream-factory";
import { ChatStreamHub } from "../../lib/chat/stream-hub";
import { streamSync } from "../../lib/chat/stream-sync";

export const AGENT_STREAM_URL = "/api/agents/stream";

export interface ChatStream {
  readonly hub: ChatStreamHub;
  readonly connection: StreamConnectionStore;
  readonly openChat: ChatTabState;
  readonly drafts: ChatDraftStore;
  readonly actions: ChatActionSender;
  readonly transport: AgentChatTransport;
}

const ChatStreamContext = createContext<ChatStream | null>(null);

type Api = ReturnType<typeof useApplicationApi>;

function createChatStream(api: Api, createStream: StreamFactory): ChatStream {
  const connection = new StreamConnectionStore();
  const hub = new ChatStreamHub(
    AGENT_STREAM_URL,
    async (runId) => (await api.getActivityRun(runId)).source,
    connection.wrap(createStream),
  );
  const send: SendInput = (chatId, input, messageId) =>
    api.sendChatMessage(chatId, {
      text: input.text,
      attachment_ids: input.attachments.map((file) => file.id),
      client_id: messageId,
    });
  const actions = new ChatActionSender(
    (chatId, input) => api.sendChatMessage(chatId, input),
    (_chatId, clientId, accepted, text) => hub.acceptInput(clientId, accepted, { text, attachments: [] }),
    new Outbox(),
  );
  return {
    hub,
    connection,
    openChat: new ChatTabState(),
    drafts: new ChatDraftStore(),
    actions,
    transport: new AgentChatTransport(hub, { send }),
  };
}

/** Owns the agent's event stream for as long as the workspace is shown. */
export function ChatStreamProvider({ createStream, children }: { createStream: StreamFactory; children: ReactNode }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const [stream] = useState(() => createChatStream(api, createStream));

  useEffect(() => {
    const { hub, connection } = stream;
    const recovery = new RunRecovery(hub, (runId) => api.getActivityRun(runId));
    const invalidate = (key: string) => void queryClient.invalidateQueries({ queryKey: [key] });
    // Approvals are updated in place before the rest of the cache is told.
    const stopApprovals = hub.subscribeAll(approvalSync(queryClient));
    const unsubscribe = hub.subscribeAll(streamSync(invalidate, recovery));
    connection.set("connecting");
    hub.start();
    return () => {
      hub.stop();
      recovery.stop();
      unsubscribe();
      stopApprovals();
    };
  }, [stream, api, queryClient]);

  useEffect(() => () => stream.drafts.dispose(), [stream]);

  return <ChatStreamContext.Provider value={stream}>{children}</ChatStreamContext.Provider>;
}

export function useChatStream(): ChatStream {
  const stream = useContext(ChatStreamContext);
  if (stream === null) throw new Error("useChatStream is used outside ChatStreamProvider.");
  return stream;
}
