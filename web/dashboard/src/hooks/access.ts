/** Queries of what the agent may reach and do: permission rules, connected apps and custom servers. */
import { useQuery } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";
import { queryKeys } from "../lib/query-keys";

export function usePermissions() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.permissions,
    queryFn: ({ signal }) => api.getPermissions({ signal }),
    retry: false,
  });
}

export function useConnectedApps() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.connectedIntegrations,
    queryFn: ({ signal }) => api.listConnectedIntegrations({ signal }),
    retry: false,
  });
}

export function useAppDetail(slug: string) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.integration(slug),
    queryFn: ({ signal }) => api.getIntegration(slug, { signal }),
    retry: false,
  });
}
