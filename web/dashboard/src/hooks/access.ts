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

export function useAppDetail(slug: string, enabled = true) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.integration(slug),
    queryFn: ({ signal }) => api.getIntegration(slug, { signal }),
    enabled,
    retry: false,
  });
}

/** How long the tools a custom server reported stay fresh. */
export const MCP_TOOLS_FRESH_MS = 60_000;

/** The tools of a custom server, found by testing its saved connection; read only while `enabled`. */
export function useMcpTools(server: string, enabled = true) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: queryKeys.mcpTools(server),
    queryFn: ({ signal }) => api.testMcpServer(server, { signal }),
    staleTime: MCP_TOOLS_FRESH_MS,
    enabled,
    retry: false,
  });
}
