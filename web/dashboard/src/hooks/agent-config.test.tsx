import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, expect, it, type Mock } from "vitest";
import { renderAccess, startAccessPlatform, type AccessPlatform } from "../components/permissions/access.support";
import { useAgentConfig, useAgentConfigWriter } from "./platform";

const TOKEN = "mcp-token-7f3a9c1e";
const SEARCH_KEY = "brave-key-51d0b2";

let access: AccessPlatform;
beforeAll(async () => {
  access = await startAccessPlatform("config@example.com");
  await access.api.updateConfig((config) => ({
    ...config,
    tools: {
      ...config.tools,
      web_search: { ...config.tools.web_search, brave: { api_key: SEARCH_KEY } },
      mcp: { servers: [{ name: "tracker", url: "https://tracker.example.com/mcp", bearer_token: TOKEN }] },
    },
  }));
  access.sent.length = 0;
}, 60_000);
afterAll(async () => access?.dispose());
afterEach(cleanup);

/** A memory switch, as a settings screen would have it. */
function MemorySwitch() {
  const config = useAgentConfig();
  const write = useAgentConfigWriter();
  if (!config.data) return null;
  const enabled = config.data.memory.enabled;
  return (
    <button
      type="button"
      aria-pressed={enabled}
      onClick={() => write.mutate((current) => ({ ...current, memory: { ...current.memory, enabled: !enabled } }))}
    >
      Memory
    </button>
  );
}

it("keeps the connector token and the search key out of every cache while a setting changes", async () => {
  const { queryClient, runtime } = renderAccess(<MemorySwitch />, access.api);
  const kept = () =>
    JSON.stringify({
      queries: queryClient
        .getQueryCache()
        .getAll()
        .map((query) => query.state),
      mutations: queryClient
        .getMutationCache()
        .getAll()
        .map((mutation) => mutation.state),
      analytics: Object.values(runtime.analytics).map((record) => (record as Mock).mock.calls),
      storage: [{ ...localStorage }, { ...sessionStorage }],
    });
  const toggle = await screen.findByRole("button", { name: "Memory" });
  const loaded = kept();
  const before = toggle.getAttribute("aria-pressed");
  fireEvent.click(toggle);
  await waitFor(() => expect(toggle.getAttribute("aria-pressed")).not.toBe(before));

  for (const cached of [loaded, kept()]) {
    expect(cached).toContain('"memory"');
    for (const secret of [TOKEN, SEARCH_KEY]) expect(cached).not.toContain(secret);
  }

  const stored = await access.api.getConfig();
  expect(stored.memory.enabled).toBe(before !== "true");
  expect(stored.tools.mcp.servers).toEqual([
    { name: "tracker", url: "https://tracker.example.com/mcp", bearer_token: TOKEN },
  ]);
  expect(stored.tools.web_search.brave.api_key).toBe(SEARCH_KEY);
});
