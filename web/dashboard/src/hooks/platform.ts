import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useApplicationApi, type ApplicationApi, type CustomerConfig } from "@lumaro/client";
import { readAgentConfig, writeAgentConfig } from "../lib/config/agent-config";
import { isConfigConflict } from "../lib/config/write-failure";
import { ACCOUNT_POLL_MS, queryKeys } from "../lib/query-keys";

/** The account record, read again every three seconds for as long as it is watched. */
export function useAccount() {
  return useQuery({ ...accountQuery(useApplicationApi()), refetchInterval: ACCOUNT_POLL_MS });
}

/** The account record's query, also for starting its read before the screen that shows it. */
export function accountQuery(api: ApplicationApi) {
  return { queryKey: queryKeys.me, queryFn: ({ signal }: { signal: AbortSignal }) => api.getMe({ signal }) };
}

/** The agent's configuration document, without its secret members. */
export function useAgentConfig() {
  const api = useApplicationApi();
  return useQuery({ queryKey: queryKeys.agentConfig, queryFn: ({ signal }) => readAgentConfig(api, signal) });
}

/**
 * Writes one change to the agent's configuration and caches the saved document without secrets.
 * The change is a function so that no secret passes through the mutation's variables.
 */
export function useAgentConfigWriter() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (change: (config: CustomerConfig) => CustomerConfig) => writeAgentConfig(api, change),
    onSuccess: (saved) => queryClient.setQueryData(queryKeys.agentConfig, saved),
    // The document changed elsewhere: what the screens show is stale too.
    onError: (error) => {
      if (isConfigConflict(error)) void queryClient.invalidateQueries({ queryKey: queryKeys.agentConfig });
    },
  });
}

/** The main conversation's identity; it never changes, so it never goes stale. */
export function useHomeChat() {
  return useQuery(homeChatQuery(useApplicationApi()));
}

/** The main conversation's record, also for starting its read before the screen that shows it. */
export function homeChatQuery(api: ApplicationApi) {
  return {
    queryKey: queryKeys.homeChat,
    queryFn: ({ signal }: { signal: AbortSignal }) => api.getHomeChat({ signal }),
    staleTime: Infinity,
  };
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
