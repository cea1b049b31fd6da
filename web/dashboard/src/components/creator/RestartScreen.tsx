import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS } from "@lumaro/ui";
import { useAgentName } from "../../hooks/platform";
import { createAgentSetupStore, type AgentSetupStore } from "../../lib/agent-setup";
import { ArrivalError } from "../../lib/arrival";
import { queryKeys } from "../../lib/query-keys";
import { CreatorAvatar } from "./CreatorAvatar";

const defaultStore = createAgentSetupStore();

/** Starts the agent again with the model it had; answers the failure's text, or null when it started. */
function useWake(userId: string, store: AgentSetupStore) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: async () => {
      const agent = await api.getAgent();
      if (agent === null)
        throw new ArrivalError("restart.settingsUnloaded", "Your agent's saved settings couldn't be loaded.");
      store.clear(userId);
      const created = await api.createAgent({ model: agent.model });
      if (created.status === "failed") throw new Error(created.last_provision_error ?? "failed");
    },
    onSettled: () => queryClient.refetchQueries({ queryKey: queryKeys.me }),
  });
}

/** The sleeping agent ("failed") or the agent whose computer was removed ("evicted"), with the way to start it again. */
export function RestartScreen({
  userId,
  status,
  store = defaultStore,
}: {
  readonly userId: string;
  readonly status: "failed" | "evicted";
  readonly store?: AgentSetupStore;
}) {
  const name = useAgentName() || t("restart.yourAgent");
  const wake = useWake(userId, store);
  const evicted = status === "evicted";
  const failure =
    wake.error instanceof ArrivalError
      ? t("restart.settingsUnloaded")
      : wake.error
        ? t("restart.failed", { name })
        : null;
  return (
    <section
      className="mt-4 grid w-[min(380px,calc(100vw-48px))] justify-items-center gap-3 text-center"
      data-testid="restart"
    >
      <span className="opacity-60">
        <CreatorAvatar bounce={0} listening={false} />
      </span>
      <h2 className="m-0 text-[20px] font-semibold">
        {t(evicted ? "restart.restoreTitle" : "restart.asleepTitle", { name })}
      </h2>
      <p className="m-0 text-[13px] text-muted-foreground">
        {t(evicted ? "restart.restoreDetail" : "restart.asleepDetail", { name })}
      </p>
      {failure !== null && (
        <p className="m-0 text-[13px] text-destructive" role="alert">
          {failure}
        </p>
      )}
      <button
        type="button"
        className={BUTTON_CLASS}
        disabled={wake.isPending}
        aria-busy={wake.isPending || undefined}
        onClick={() => wake.mutate()}
      >
        {t(evicted ? "restart.restore" : "restart.wake", { name })}
      </button>
    </section>
  );
}
