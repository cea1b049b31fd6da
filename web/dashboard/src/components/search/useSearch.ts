import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useApplicationApi } from "@lumaro/client";

export const DEBOUNCE_MS = 200;
export const RESULT_LIMIT = 8;

/** The trimmed query, once the user has stopped typing for a moment. */
function useSettledTerm(query: string): string {
  const [term, setTerm] = useState("");
  useEffect(() => {
    const timer = window.setTimeout(() => setTerm(query.trim()), DEBOUNCE_MS);
    return () => window.clearTimeout(timer);
  }, [query]);
  return query.trim() === "" ? "" : term;
}

/** The platform's results for a query; the previous term's results stay while a new one loads. */
export function useSearch(query: string) {
  const api = useApplicationApi();
  const term = useSettledTerm(query);
  const search = useQuery({
    queryKey: ["search", term],
    queryFn: ({ signal }) => api.search(term, RESULT_LIMIT, { signal }),
    enabled: term !== "",
    placeholderData: keepPreviousData,
    retry: false,
  });
  return { term, search };
}
