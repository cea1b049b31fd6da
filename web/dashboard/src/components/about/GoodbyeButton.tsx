import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { ConfirmDialog } from "@lumaro/ui";
import { useRouter } from "../../application/use-navigation";

/** The cache key of the agent's status. */
const AGENT_KEY = ["agent"] as const;

/** "Delete {name}": asks, deletes the agent and goes home, where the set-up of a new agent begins. */
export function GoodbyeButton({ name }: { readonly name: string }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const { push } = useRouter();
  const [confirming, setConfirming] = useState(false);
  const remove = useMutation({
    mutationFn: () => api.deleteAgent(),
    onSuccess: () => {
      queryClient.setQueryData(AGENT_KEY, null);
      void queryClient.invalidateQueries({ queryKey: AGENT_KEY });
      push("/home");
    },
    onError: (error) => toast.error(errorText(error)),
    onSettled: () => setConfirming(false),
  });
  return (
    <>
      <button
        type="button"
        className="w-full rounded-xl border border-border bg-transparent px-4 py-3 text-left text-[13px] font-medium text-destructive enabled:cursor-pointer enabled:hover:bg-accent"
        data-testid="about-delete"
        onClick={() => setConfirming(true)}
      >
        {t("profile.delete", { name })}
      </button>
      <ConfirmDialog
        open={confirming}
        testId="about-delete-confirm"
        title={t("profile.deleteConfirm", { name })}
        detail={t("profile.deleteDetail", { name })}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("profile.delete", { name })}
        confirmDisabled={remove.isPending}
        onCancel={() => !remove.isPending && setConfirming(false)}
        onConfirm={() => remove.mutate()}
      />
    </>
  );
}
