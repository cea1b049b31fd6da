import { useQuery } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { currentModel, type Model } from "../lib/models/catalog";
import { queryKeys } from "../lib/query-keys";
import { useAgentConfig, useAgentConfigWriter } from "./platform";

/** The model catalogue stays fresh for an hour. */
export const CATALOG_STALE_MS = 3_600_000;

export function useModels() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.models,
    queryFn: async ({ signal }) => (await api.getModels({ signal })).items,
    retry: false,
    staleTime: CATALOG_STALE_MS,
  });
}

/** The catalogue's model of that id, else the first included one; nothing while either is missing. */
export function useModelOption(modelId: string | undefined): Model | undefined {
  return currentModel(useModels().data, modelId);
}

export interface SetModelCallbacks {
  onSuccess?(): void;
  onError?(error: unknown): void;
}

/** Writes `agent.model` through the configuration's read-modify-write update. */
export function useSetModel() {
  const config = useAgentConfig();
  const writer = useAgentConfigWriter();
  return {
    setModel(modelId: string, callbacks: SetModelCallbacks = {}) {
      if (config.data === undefined || modelId === config.data.agent.model) return;
      writer.mutate((current) => ({ ...current, agent: { ...current.agent, model: modelId } }), {
        onSuccess: () => callbacks.onSuccess?.(),
        onError: (e) => callbacks.onError?.(e),
      });
    },
    isPending: writer.isPending,
    isReady: config.data !== undefined,
  };
}
