/** The ideas view as a cached query, read again every few seconds while the platform thinks of new ones. */
import { useQuery } from "@tanstack/react-query";
import { useEffect } from "react";
import { useApplicationApi } from "@lumaro/client";
import { queryKeys } from "../query-keys";

export const REFRESHING_POLL_MS = 5000;
export const IDEAS_SEEN_DELAY_MS = 2000;

export function useIdeasView() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.ideas,
    queryFn: ({ signal }) => api.listIdeas({ signal }),
    refetchInterval: (query) => (query.state.data?.refreshing ? REFRESHING_POLL_MS : false),
  });
}

/** Marks the ideas seen once new ones have been on a visible screen for a moment. */
export function useMarkIdeasSeen(newCount: number, markSeen: () => void) {
  useEffect(() => {
    if (newCount <= 0) return;
    const timer = setTimeout(() => {
      if (document.visibilityState === "visible") markSeen();
    }, IDEAS_SEEN_DELAY_MS);
    return () => clearTimeout(timer);
    // Only a change of the count starts the wait again.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [newCount]);
}
