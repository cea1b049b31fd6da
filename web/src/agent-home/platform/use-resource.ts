import { useCallback, useEffect, useRef, useState } from "react";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";

export const RESOURCE_FAILED_KEY = "desktop.resource.failed";

export interface ResourceState<T> {
  value: T | undefined;
  loading: boolean;
  error: string | undefined;
  refresh(): void;
}

/**
 * Loads a value and reloads it when the loader, the key or a refresh asks.
 * A refresh during a load starts exactly one more load after it settles.
 */
export function useResource<T>(load: (signal: AbortSignal) => Promise<T>, key: unknown): ResourceState<T> {
  const [revision, setRevision] = useState(0);
  const [state, setState] = useState<Omit<ResourceState<T>, "refresh">>({
    value: undefined,
    loading: true,
    error: undefined,
  });
  const loading = useRef(false);
  const refreshWanted = useRef(false);

  useEffect(() => {
    const controller = new AbortController();
    loading.current = true;
    setState((previous) => ({ ...previous, loading: true }));
    load(controller.signal)
      .then(
        (value) => {
          if (controller.signal.aborted) return;
          setState({ value, loading: false, error: undefined });
        },
        (failure: unknown) => {
          if (controller.signal.aborted) return;
          const error = failure instanceof Error ? errorText(failure) : t(RESOURCE_FAILED_KEY);
          setState((previous) => ({ value: previous.value, loading: false, error }));
        },
      )
      .finally(() => {
        if (controller.signal.aborted) return;
        loading.current = false;
        if (refreshWanted.current) {
          refreshWanted.current = false;
          setRevision((r) => r + 1);
        }
      });
    return () => controller.abort();
  }, [load, key, revision]);

  const refresh = useCallback(() => {
    if (loading.current) refreshWanted.current = true;
    else setRevision((r) => r + 1);
  }, []);

  return { ...state, refresh };
}
