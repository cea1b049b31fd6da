import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { useApplicationRuntime } from "../application/runtime";
import { ACCOUNT_DELETION_KEY, RECHECK_MS, nextPoll, type PollWindow } from "../lib/account/deletion";

/** Each user's polling window, kept beside the cached status so every screen shares it. */
const pollWindows = new Map<string, PollWindow>();

function pollWindow(userId: string | null): PollWindow {
  const key = userId ?? "";
  let window = pollWindows.get(key);
  if (window === undefined) {
    window = { start: 0 };
    pollWindows.set(key, window);
  }
  return window;
}

/** The account deletion's status, shared by the Account page and the deletion boundary. */
export function useAccountDeletion() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const userId = useApplicationRuntime().account.userId;
  const queryKey = [ACCOUNT_DELETION_KEY, userId] as const;
  const window = pollWindow(userId);
  const query = useQuery({
    queryKey,
    queryFn: ({ signal }) => api.getAccountDeletion({ signal }),
    enabled: userId !== null,
    retry: false,
    staleTime: 10_000,
    refetchOnWindowFocus: "always",
    refetchInterval: (current) => {
      // A failed re-check of an account known to be fine keeps the app and tries again.
      if (current.state.status === "error" && current.state.data?.status === "none") return RECHECK_MS;
      return nextPoll(current.state.data?.status, window, Date.now());
    },
  });
  const request = useMutation({
    mutationFn: async () => {
      if (userId === null) throw new Error("A verified account is required.");
      return api.deleteAccount();
    },
    onSuccess: (state) => {
      window.start = Date.now();
      queryClient.setQueryData(queryKey, state);
    },
    onError: () => void queryClient.invalidateQueries({ queryKey }),
  });
  return {
    userId,
    queryKey,
    query,
    request,
    check() {
      window.start = Date.now();
      void query.refetch();
    },
  };
}
