import { useQuery } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { queryKeys } from "../lib/query-keys";

/** The vibes and focuses an agent can be given; the same for everyone, so read once and kept. */
export function useOnboardingCatalog() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.onboardingCatalog,
    queryFn: ({ signal }) => api.getOnboardingCatalog({ signal }),
    staleTime: Infinity,
    gcTime: Infinity,
  });
}
