/**
 * Connecting an app through its provider's sign-in page in the system browser:
 * the page opens, then the app is read again every few seconds and when the
 * window regains focus, until an active account appears that was not there
 * before, or until the wait runs out.
 */
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type AppDetail } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { useApplicationRuntime } from "../../application/runtime";
import { queryKeys } from "../../lib/query-keys";
import { activeAccountIds, hasNewActiveAccount } from "./app-status";

export const AUTHORIZATION_POLL_MS = 4_000;
export const AUTHORIZATION_WAIT_MS = 120_000;

export type AuthorizationState = "idle" | "opening" | "waiting" | "timed-out";

export interface AppAuthorization {
  readonly state: AuthorizationState;
  start(): void;
  checkAgain(): void;
  stop(): void;
}

export function useAppAuthorization(app: AppDetail | undefined, onConnected: () => void): AppAuthorization {
  const api = useApplicationApi();
  const runtime = useApplicationRuntime();
  const queryClient = useQueryClient();
  const [state, setState] = useState<AuthorizationState>("idle");
  const [round, setRound] = useState(0);
  const remembered = useRef<Set<string>>(new Set());
  const connected = useRef(onConnected);
  connected.current = onConnected;
  const refresh = () => void queryClient.invalidateQueries({ queryKey: queryKeys.integrations });

  useEffect(() => {
    if (state !== "waiting") return;
    const refreshNow = () => void queryClient.invalidateQueries({ queryKey: queryKeys.integrations });
    const poll = setInterval(refreshNow, AUTHORIZATION_POLL_MS);
    const limit = setTimeout(() => setState("timed-out"), AUTHORIZATION_WAIT_MS);
    window.addEventListener("focus", refreshNow);
    return () => {
      clearInterval(poll);
      clearTimeout(limit);
      window.removeEventListener("focus", refreshNow);
    };
  }, [state, round, queryClient]);

  useEffect(() => {
    if (state !== "waiting" || !app || !hasNewActiveAccount(app, remembered.current)) return;
    setState("idle");
    connected.current();
  }, [state, app]);

  async function start() {
    if (!app) return;
    remembered.current = activeAccountIds(app);
    setState("opening");
    let address: string;
    try {
      address = (await api.connectIntegration(app.slug)).redirect_url;
    } catch (error) {
      toast.error(errorText(error));
      return setState("idle");
    }
    try {
      await runtime.openExternal(address);
    } catch {
      toast.error(t("apps.authorization.openFailed", { app: app.name }));
      return setState("idle");
    }
    setState("waiting");
  }

  return {
    state,
    start: () => void start(),
    checkAgain() {
      refresh();
      setRound((value) => value + 1);
      setState("waiting");
    },
    stop: () => setState("idle"),
  };
}
