import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { queryKeys } from "../../lib/query-keys";

/**
 * Switching a custom connection on or off and deleting it (after asking); both refresh every connector list.
 * Callers add what follows a deletion and how its failure reads.
 */
export function useMcpServerChanges(name: string) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const refresh = () => queryClient.invalidateQueries({ queryKey: queryKeys.mcp });
  const enable = useMutation({
    mutationFn: (enabled: boolean) => api.updateMcpServer(name, { enabled }),
    onSettled: refresh,
    onError: (error) => toast.error(errorText(error)),
  });
  const remove = useMutation({
    mutationFn: () => api.deleteMcpServer(name),
    onSuccess: () => {
      toast.success(t("apps.deleted", { name }));
      void refresh();
    },
  });
  const [confirming, setConfirming] = useState(false);
  return { name, enable, remove, confirming, setConfirming };
}

export type McpServerChanges = ReturnType<typeof useMcpServerChanges>;
