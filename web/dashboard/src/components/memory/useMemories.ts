import { useInfiniteQuery, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type Memory, type MemoriesQuery } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { writeAgentConfig } from "../../lib/config/agent-config";
import { MemoryEdits, type MemoryEditState } from "../../lib/memory/edits";
import { MEMORY_PAGE, forgetFailure, forgetMemory, restoreMemory } from "../../lib/memory/forget";
import { queryKeys } from "../../lib/query-keys";
import { useChatStream } from "../chat/ChatStreamProvider";

export const MEMORY_POLL_MS = 15_000;
export const MEMORIES_KEY = ["memories"] as const;

/** Every memory the parameters select, asked for in pages of 200 and read again every 15 seconds. */
export function useAllMemories(params: Omit<MemoriesQuery, "limit" | "offset">, enabled = true) {
  const api = useApplicationApi();
  return useInfiniteQuery({
    queryKey: [...MEMORIES_KEY, "list", params],
    queryFn: ({ pageParam, signal }) =>
      api.listMemories({ ...params, limit: MEMORY_PAGE, offset: pageParam }, { signal }),
    initialPageParam: 0,
    getNextPageParam: (last) => {
      const next = last.offset + last.items.length;
      return last.items.length > 0 && next < last.total ? next : undefined;
    },
    select: (data) => data.pages.flatMap((page) => page.items),
    refetchInterval: MEMORY_POLL_MS,
    enabled,
  });
}

/** Keeps asking for the next page until the list is whole. */
export function useWholeList(query: ReturnType<typeof useAllMemories>) {
  const { hasNextPage, isFetchingNextPage, fetchNextPage } = query;
  useEffect(() => {
    if (hasNextPage && !isFetchingNextPage) void fetchNextPage();
  }, [hasNextPage, isFetchingNextPage, fetchNextPage]);
}

export function useMemory(id: string) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: [...MEMORIES_KEY, "detail", id],
    queryFn: ({ signal }) => api.getMemory(id, { signal }),
    refetchInterval: MEMORY_POLL_MS,
  });
}

/** Forgets a memory with Undo; the memories are read again after every attempt. */
export function useForgetMemory(onForgotten?: () => void) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const refresh = () => queryClient.invalidateQueries({ queryKey: MEMORIES_KEY });
  return useMutation({
    mutationFn: (memory: Memory) => forgetMemory(api, memory),
    onSuccess: (forgotten) => {
      onForgotten?.();
      toast.success(t("memories.forgot"), {
        action: {
          label: t("memories.undo"),
          onClick: () =>
            void restoreMemory(api, forgotten)
              .catch(() => toast.error(t("memories.restoreFailed", { title: forgotten.memory.title })))
              .finally(() => void refresh()),
        },
      });
    },
    onError: (error) => toast.error(forgetFailure(error)),
    onSettled: refresh,
  });
}

/** The memory edits of one composer, followed on the agent's stream. */
export function useMemoryEdit(memory: Pick<Memory, "id" | "title"> | null) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const { hub } = useChatStream();
  const [state, setState] = useState<MemoryEditState>({ phase: "idle" });
  const edits = useRef<MemoryEdits | null>(null);
  useEffect(() => {
    const session = new MemoryEdits({
      start: (input) => api.startMemoryEdit(input),
      invalidate: () => void queryClient.invalidateQueries({ queryKey: MEMORIES_KEY }),
      onState: setState,
    });
    edits.current = session;
    const unsubscribe = hub.subscribeMemoryEdits((event) => session.receive(event));
    return () => {
      unsubscribe();
      session.dispose();
    };
  }, [api, queryClient, hub]);
  return { state, send: (text: string) => edits.current?.send(text, memory) };
}

export type MemorySetting = "enabled" | "search_enabled" | "auto_generate" | "include_sensitive";

/** Changes one memory setting: a fresh read of the configuration, that one key, and a write with "If-Match". */
export function useMemorySetting() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ key, value }: { key: MemorySetting; value: boolean }) =>
      writeAgentConfig(api, (config) => ({ ...config, memory: { ...config.memory, [key]: value } })),
    onSuccess: (saved) => queryClient.setQueryData(queryKeys.agentConfig, saved),
    onError: () => toast.error(t("memories.settings.saveFailed")),
  });
}
