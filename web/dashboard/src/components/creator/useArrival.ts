import { useQueryClient } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { clearDraft, errorText } from "@lumaro/core";
import { localization } from "@lumaro/localization";
import { useEffect, useRef, useState } from "react";
import { useApplicationRuntime } from "../../application/runtime";
import { createAgentSetupStore, type AgentSetupStore } from "../../lib/agent-setup";
import { arrivalRound } from "../../lib/arrival";
import { queryKeys } from "../../lib/query-keys";

/** How long the arrival may take before the screen says it is slow. */
export const SLOW_ARRIVAL_MS = 45_000;

const defaultStore = createAgentSetupStore();

/** Runs `work` under the named lock of the web platform, so that two windows never run it at once. */
function withLock<T>(name: string, work: () => Promise<T>): Promise<T> {
  const locks = (navigator as Navigator & { locks?: LockManager }).locks;
  return locks ? (locks.request(name, work) as Promise<T>) : work();
}

/**
 * The arrival's work for one user and account status: a round starts once per
 * combination of user, status and attempt (never for a failed agent until the
 * user tries again) and stops quietly when the screen goes or the user changes.
 */
export function useArrival(userId: string, status: string | undefined, store: AgentSetupStore = defaultStore) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const runtime = useApplicationRuntime();
  const currentUser = useRef(runtime.account.userId);
  currentUser.current = runtime.account.userId;
  const [attempt, setAttempt] = useState(0);
  const [error, setError] = useState<string | null>(null);
  const [greeted, setGreeted] = useState(false);
  const [slow, setSlow] = useState(false);

  useEffect(() => {
    const timer = window.setTimeout(() => setSlow(true), SLOW_ARRIVAL_MS);
    return () => window.clearTimeout(timer);
  }, [attempt]);

  useEffect(() => {
    if (status === undefined || status === "failed") return;
    let live = true;
    const isCurrent = () => live && currentUser.current === userId;
    const round = () =>
      arrivalRound({
        api,
        store,
        userId,
        language: localization.locale,
        isCurrent,
        onBegun: (setup) => queryClient.setQueryData(queryKeys.agentSetup, setup),
        onConfigured: (config) => queryClient.setQueryData(queryKeys.agentConfig, config),
        onGreeted: async () => {
          clearDraft();
          await queryClient.invalidateQueries({ queryKey: queryKeys.agentSetup });
          await queryClient.refetchQueries({ queryKey: queryKeys.me });
        },
        refetchAccount: () => queryClient.refetchQueries({ queryKey: queryKeys.me }),
      });
    withLock(`orvanel.setup.${userId}`, () => (isCurrent() ? round() : Promise.resolve("stopped" as const))).then(
      (outcome) => live && outcome === "greeted" && setGreeted(true),
      (failure: unknown) => live && setError(errorText(failure)),
    );
    return () => {
      live = false;
    };
  }, [api, queryClient, store, userId, status, attempt]);

  return {
    error,
    greeted,
    slow,
    retry() {
      setError(null);
      setSlow(false);
      setAttempt((count) => count + 1);
      void queryClient.refetchQueries({ queryKey: queryKeys.me });
    },
  };
}
