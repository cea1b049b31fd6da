/** Looks up the delivery of this window's messages that the platform has not yet placed. */
import { useQueries, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useMemo, useRef } from "react";
import { useApplicationApi } from "@lumaro/client";
import { useChatStream } from "../components/chat/ChatStreamProvider";
import { useRequestStates, useSubmittedInputs } from "./useHubState";

export const REQUEST_POLL_MS = 3000;

const requestKey = (chatId: string, requestId: string) => ["chat-request", chatId, requestId] as const;

export interface ChatRequests {
  /** Some lookup failed: the thread says it is reconnecting to confirm delivery. */
  readonly confirming: boolean;
  /** Looks the request up afresh ("Check message status"). */
  recheck(requestId: string): void;
}

export function useChatRequests(chatId: string): ChatRequests {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const { hub } = useChatStream();
  const submitted = useSubmittedInputs();
  const requests = useRequestStates();
  const open = useMemo(() => {
    const states = new Map(requests.map((state) => [state.request_id, state.status]));
    return submitted
      .filter((input) => input.chatId === chatId)
      .map((input) => input.requestId)
      .filter((requestId) => {
        const status = states.get(requestId);
        return status === undefined || status === "queued";
      });
  }, [chatId, submitted, requests]);
  const lookups = useQueries({
    queries: open.map((requestId) => ({
      queryKey: requestKey(chatId, requestId),
      queryFn: ({ signal }: { signal: AbortSignal }) => api.getChatRequest(chatId, requestId, { signal }),
      refetchInterval: REQUEST_POLL_MS,
      retry: false,
      staleTime: 0,
    })),
  });
  const stamp = lookups.map((lookup) => lookup.dataUpdatedAt).join(" ");
  const answers = useRef(lookups);
  answers.current = lookups;
  useEffect(() => {
    for (const { data: answer } of answers.current) {
      if (answer === undefined) continue;
      try {
        hub.receiveRequest(answer);
      } catch {
        // A lookup that contradicts what the stream said is left to the stream.
        continue;
      }
      if (answer.input_entry_id !== null) void queryClient.invalidateQueries({ queryKey: ["chat-history"] });
    }
  }, [hub, stamp, queryClient]);
  const recheck = useCallback(
    (requestId: string) => {
      queryClient.removeQueries({ queryKey: requestKey(chatId, requestId) });
      hub.recheckRequest(requestId);
    },
    [chatId, hub, queryClient],
  );
  return { confirming: lookups.some((lookup) => lookup.isError), recheck };
}
