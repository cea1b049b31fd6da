/** Goals, their suggestions, and the changes the screens make to them. */
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useApplicationApi, type UpdateGoalInput } from "@lumaro/client";

export const goalKeys = {
  all: ["goals"] as const,
  suggestions: ["goals", "suggestions"] as const,
};

export function useGoals() {
  const api = useApplicationApi();
  return useQuery({ queryKey: goalKeys.all, queryFn: ({ signal }) => api.listGoals({ signal }) });
}

export function useGoalSuggestions() {
  const api = useApplicationApi();
  return useQuery({ queryKey: goalKeys.suggestions, queryFn: ({ signal }) => api.listGoalSuggestions({ signal }) });
}

/** A change to one goal; the list is read again afterwards, whatever the outcome. */
export function useUpdateGoal() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: ({ id, patch }: { id: string; patch: UpdateGoalInput }) => api.updateGoal(id, patch),
    onSettled: () => queryClient.invalidateQueries({ queryKey: goalKeys.all, exact: true }),
  });
}

export function useDeleteGoal() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  return useMutation({
    mutationFn: (id: string) => api.deleteGoal(id),
    onSettled: () => queryClient.invalidateQueries({ queryKey: goalKeys.all, exact: true }),
  });
}
