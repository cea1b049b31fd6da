import { useQuery } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { ACCOUNT_POLL_MS, queryKeys } from "../lib/query-keys";

/** The account record, read again every three seconds for as long as it is watched. */
export function useAccount() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.me,
    queryFn: ({ signal }) => api.getMe({ signal }),
    refetchInterval: ACCOUNT_POLL_MS,
  });
}

/** The agent's configuration document. */
export function useAgentConfig() {
  const api = useApplicationApi();
  return useQuery({ queryKey: queryKeys.agentConfig, queryFn: ({ signal }) => api.getConfig({ signal }) });
}

/** The main conversation's identity; it never changes, so it never goes stale. */
export function useHomeChat() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.homeChat,
    queryFn: ({ signal }) => api.getHomeChat({ signal }),
    staleTime: Infinity,
  });
}

/** A conversation's stored messages: always read again when a screen shows them, never on window focus. */
export function useChatHistory(sessionId: string | undefined) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.chatHistory(sessionId ?? ""),
    queryFn: ({ signal }) => api.listChatHistory(sessionId!, undefined, { signal }),
    enabled: sessionId !== undefined,
    staleTime: 0,
    refetchOnMount: "always",
    refetchOnWindowFocus: false,
  });
}

/** The agent's name as configured, or null while unknown. */
export function useAgentName(): string | null {
  return useAgentConfig().data?.agent.name ?? null;
}
