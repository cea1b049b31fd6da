import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { ArrivalScreen } from "../../../dashboard/src/components/creator/ArrivalScreen";
import { CreatorFlow } from "../../../dashboard/src/components/creator/CreatorFlow";
import { RestartScreen } from "../../../dashboard/src/components/creator/RestartScreen";
import { useApplicationRuntime } from "../../../dashboard/src/application/runtime";
import { useAccount } from "../../../dashboard/src/hooks/platform";
import {
  AgentSetupError,
  createAgentSetupStore,
  AGENT_SETUP_KEY,
  type AgentSetupStore,
} from "../../../dashboard/src/lib/agent-setup";
import { queryKeys } from "../../../dashboard/src/lib/query-keys";
import { GateScreen, SignOutButton } from "./GateScreen";

const defaultStore = createAgentSetupStore();

/** The stored agent set-up, claimed for the user; re-read when another window changes it. */
function useClaimedSetup(userId: string, store: AgentSetupStore) {
  const queryClient = useQueryClient();
  useEffect(() => {
    const changed = (event: StorageEvent) => {
      if (event.key === AGENT_SETUP_KEY || event.key === null)
        void queryClient.invalidateQueries({ queryKey: queryKeys.agentSetup });
    };
    window.addEventListener("storage", changed);
    return () => window.removeEventListener("storage", changed);
  }, [queryClient]);
  return useQuery({
    queryKey: queryKeys.agentSetup,
    queryFn: () => store.claim(userId),
    staleTime: Infinity,
    retry: false,
  });
}

/** The account's state that decides what a signed-in user sees. */
export type AccountGate =
  "accountFailed" | "loading" | "deleting" | "savedFailed" | "workspace" | "restart" | "arrival" | "creator";

/** Picks the screen for an account status and the stored set-up (in this order of precedence). */
export function accountGate(input: {
  readonly account: "failed" | "loading" | { readonly status: string };
  readonly setup: "failed" | "loading" | { readonly started: boolean } | null;
}): AccountGate {
  const { account, setup } = input;
  if (account === "failed") return "accountFailed";
  if (account === "loading") return "loading";
  if (account.status === "deleting") return "deleting";
  if (setup === "failed") return "savedFailed";
  if (setup === "loading") return "loading";
  if (account.status === "running" && !setup?.started) return "workspace";
  if (account.status === "evicted" || account.status === "failed") return "restart";
  if (account.status === "provisioning" && setup === null) return "arrival";
  if (setup === null) return "creator";
  return "arrival";
}

/**
 * The gates between a signed-in user and the workspace, in force for the
 * whole session: the account record (read every three seconds) decides,
 * together with the agent set-up saved on this device.
 */
export function AccountGates({
  userId,
  workspace,
  store = defaultStore,
}: {
  userId: string;
  workspace: ReactNode;
  store?: AgentSetupStore;
}) {
  const runtime = useApplicationRuntime();
  const queryClient = useQueryClient();
  const account = useAccount();
  const setup = useClaimedSetup(userId, store);
  const [clearing, setClearing] = useState(false);

  const gate = accountGate({
    account: account.data !== undefined ? account.data : account.isError ? "failed" : "loading",
    setup: setup.isError ? "failed" : setup.isPending ? "loading" : setup.data,
  });
  const signOut = <SignOutButton signOut={runtime.account.signOut} />;

  switch (gate) {
    case "accountFailed":
      return (
        <GateScreen
          testId="gate-account-failed"
          alert
          title={t("web.onboarding.accountFailed.title")}
          message={t("web.onboarding.accountFailed.detail")}
          actionLabel={t("common.tryAgain")}
          onAction={() => void account.refetch()}
        />
      );
    case "loading":
      return <GateScreen testId="gate-account-loading" busy />;
    case "deleting":
      return (
        <GateScreen
          testId="gate-deleting"
          title={t("onboarding.deleting.title")}
          message={t("onboarding.deleting.hint")}
        />
      );
    case "savedFailed": {
      const claimFailed = setup.error instanceof AgentSetupError && setup.error.key === "web.creator.claimFailed";
      return (
        <GateScreen
          testId="gate-saved-failed"
          alert
          title={t("web.onboarding.savedFailed.title")}
          message={t(claimFailed ? "web.onboarding.claimFailed" : "web.onboarding.savedFailed.detail")}
          actionLabel={t("common.tryAgain")}
          onAction={() => {
            if (clearing) return;
            setClearing(true);
            try {
              store.discard();
            } catch {
              // Storage that cannot be written stays as it is; reading it again shows this screen again.
            }
            void setup.refetch().finally(() => setClearing(false));
          }}
        />
      );
    }
    case "workspace":
      return workspace;
    case "restart":
      return (
        <GateScreen testId="onboarding-restart">
          <RestartScreen
            userId={userId}
            status={account.data?.status === "evicted" ? "evicted" : "failed"}
            store={store}
          />
          {signOut}
        </GateScreen>
      );
    case "arrival":
      return (
        <GateScreen testId="onboarding-arrival">
          <ArrivalScreen userId={userId} name={setup.data?.name ?? null} store={store} />
          {signOut}
        </GateScreen>
      );
    case "creator":
      return (
        <GateScreen testId="onboarding-creator">
          <CreatorFlow
            onFinish={(values) => void queryClient.setQueryData(queryKeys.agentSetup, store.save(values, userId))}
          />
          {signOut}
        </GateScreen>
      );
  }
}
