import { useInfiniteQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useApplicationApi } from "@lumaro/client";
import { filesQuery, LIBRARY_PAGE_SIZE, type LibraryFilters } from "../../lib/files/library-filters";
import { queryKeys } from "../../lib/query-keys";

/** Search text is applied once typing settles for this long. */
const SEARCH_SETTLE_MS = 300;

function useSettled<T>(value: T, delay: number): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), delay);
    return () => clearTimeout(timer);
  }, [value, delay]);
  return settled;
}

/**
 * The agent's files matching the filters, page after page. A new search
 * replaces the query, and TanStack Query aborts the request of the old one.
 */
export function useLibraryFiles(filters: LibraryFilters) {
  const api = useApplicationApi();
  const search = useSettled(filters.search, SEARCH_SETTLE_MS);
  const query = filesQuery({ ...filters, search }, new Date());
  return useInfiniteQuery({
    queryKey: [...queryKeys.agentFiles, query],
    queryFn: ({ pageParam, signal }) =>
      api.listAgentFiles({ ...query, limit: LIBRARY_PAGE_SIZE, offset: pageParam }, { signal }),
    initialPageParam: 0,
    getNextPageParam: (page) => {
      const next = page.offset + page.items.length;
      return page.items.length > 0 && next < page.total ? next : undefined;
    },
  });
}
