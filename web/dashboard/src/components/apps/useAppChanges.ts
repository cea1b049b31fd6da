/** The changes made to a connected app; each refreshes every integrations query, and a failure is a notice. */
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { queryKeys } from "../../lib/query-keys";

export function useAppChanges(app: { slug: string; name: string }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const settle = {
    onSettled: () => queryClient.invalidateQueries({ queryKey: queryKeys.integrations }),
    onError: (error: unknown) => toast.error(errorText(error)),
  };
  return {
    setEnabled: useMutation({
      mutationFn: (enabled: boolean) => api.setIntegrationEnabled(app.slug, enabled),
      ...settle,
    }),
    uninstall: useMutation({
      mutationFn: () => api.uninstallIntegration(app.slug),
      onSuccess: () => toast.success(t("apps.disconnected", { app: app.name })),
      ...settle,
    }),
    makePrimary: useMutation({
      mutationFn: (accountId: string) => api.setDefaultIntegrationAccount(app.slug, accountId),
      onSuccess: () => toast.success(t("apps.account.primaryUpdated")),
      ...settle,
    }),
    disconnectAccount: useMutation({
      mutationFn: (accountId: string) => api.disconnectIntegration(accountId),
      onSuccess: () => toast.success(t("apps.account.disconnected")),
      ...settle,
    }),
  };
}
