import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState, type ReactNode } from "react";
import { toast } from "sonner";
import { useApplicationApi, type CustomerConfig } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ConfirmDialog } from "@lumaro/ui";
import { useAgentConfig } from "../../hooks/platform";
import { writeAgentConfig } from "../../lib/config/agent-config";
import { configWriteFailureText } from "../../lib/config/write-failure";
import { queryKeys } from "../../lib/query-keys";

/** The agent's configured name, or "Your agent" while it has none. */
export function agentDisplayName(config: { readonly agent: { readonly name: string } } | undefined): string {
  const name = config?.agent.name.trim() ?? "";
  return name === "" ? t("profile.yourAgent") : name;
}

function withPaused(config: CustomerConfig, paused: boolean): CustomerConfig {
  return { ...config, autonomy: { ...config.autonomy, paused } };
}

export interface PauseAgent {
  /** Whether the agent is paused, or null while its configuration is not loaded. */
  readonly paused: boolean | null;
  /** A pause or a resume is running. */
  readonly changing: boolean;
  /** Resumes a paused agent, or asks before pausing it; does nothing while unknown or changing. */
  toggle(): void;
  readonly dialog: ReactNode;
}

/**
 * Pausing and resuming the agent (the configuration's `autonomy.paused`).
 * Resuming tells how many scheduled tasks were skipped while paused.
 */
export function usePauseAgent(onNavigate: (route: string) => void): PauseAgent {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const config = useAgentConfig();
  const [confirming, setConfirming] = useState(false);
  const name = agentDisplayName(config.data);

  const pause = useMutation({
    mutationFn: () => writeAgentConfig(api, (current) => withPaused(current, true)),
    onSuccess: (saved) => queryClient.setQueryData(queryKeys.agentConfig, saved),
    onError: (error) => toast.error(configWriteFailureText(error)),
  });

  const resume = useMutation({
    mutationFn: async () => {
      let skipped = 0;
      try {
        const jobs = await queryClient.fetchQuery({
          queryKey: queryKeys.jobs,
          queryFn: ({ signal }) => api.listJobs({}, { signal }),
          staleTime: 0,
        });
        skipped = jobs.filter((job) => job.last_status === "paused").length;
      } catch {
        skipped = 0;
      }
      const saved = await writeAgentConfig(api, (current) => withPaused(current, false));
      return { saved, skipped };
    },
    onSuccess: ({ saved, skipped }) => {
      queryClient.setQueryData(queryKeys.agentConfig, saved);
      void queryClient.invalidateQueries({ queryKey: queryKeys.jobs });
      const shownName = agentDisplayName(saved);
      if (skipped === 0) {
        toast.success(t("profile.resumed", { name: shownName }));
        return;
      }
      toast.success(t("profile.resumedSkipped", { name: shownName, count: skipped }), {
        action: { label: t("profile.seeActivity"), onClick: () => onNavigate("/home?panel=activity") },
      });
    },
    onError: () => toast.error(t("profile.resumeFailed", { name })),
  });

  const paused = config.data === undefined ? null : config.data.autonomy.paused;
  const changing = pause.isPending || resume.isPending;

  return {
    paused,
    changing,
    toggle() {
      if (paused === null || changing) return;
      if (paused) resume.mutate();
      else setConfirming(true);
    },
    dialog: (
      <ConfirmDialog
        open={confirming}
        testId="pause-confirm"
        title={t("profile.pauseConfirm", { name })}
        detail={t("profile.pauseConfirmDetail")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("profile.pause")}
        onCancel={() => setConfirming(false)}
        onConfirm={() => {
          setConfirming(false);
          pause.mutate();
        }}
      />
    ),
  };
}
