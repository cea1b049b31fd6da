/** Saving and deleting permission rules; the cached settings change only when the platform accepted. */
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi, type PermissionRuleChange } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { queryKeys } from "../../lib/query-keys";
import type { EffectChoice } from "./permission-rule-behavior";

export interface PermissionChanges {
  readonly busy: boolean;
  save(changes: readonly PermissionRuleChange[], onSaved?: () => void): void;
  remove(id: string): void;
  apply(choice: EffectChoice): void;
}

export function usePermissionChanges(): PermissionChanges {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const save = useMutation({
    mutationFn: (changes: readonly PermissionRuleChange[]) => api.savePermissionRules(changes),
    onSuccess: (settings) => queryClient.setQueryData(queryKeys.permissions, settings),
    onError: (error) => toast.error(errorText(error)),
  });
  const remove = useMutation({
    mutationFn: (id: string) => api.deletePermissionRule(id),
    onSuccess: () => queryClient.invalidateQueries({ queryKey: queryKeys.permissions }),
    onError: (error) => toast.error(errorText(error)),
  });
  return {
    busy: save.isPending || remove.isPending,
    save: (changes, onSaved) => save.mutate(changes, { onSuccess: () => onSaved?.() }),
    remove: (id) => remove.mutate(id),
    apply(choice) {
      if (choice.kind === "save") save.mutate([choice.change]);
      if (choice.kind === "delete") remove.mutate(choice.id);
    },
  };
}
