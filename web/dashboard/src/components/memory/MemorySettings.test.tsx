import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { afterEach, describe, expect, it } from "vitest";
import { ApplicationApiProvider, createApplicationApi } from "@lumaro/client";
import { customerConfig } from "../../../../packages/client/test/fixtures";
import { queryKeys } from "../../lib/query-keys";
import { MemorySettings } from "./MemorySettings";

afterEach(cleanup);

const SECRET = "exa-secret-token";

function renderSettings(memory: Partial<typeof customerConfig.memory>) {
  let stored = structuredClone({ ...customerConfig, memory: { ...customerConfig.memory, ...memory } });
  stored.tools.web_search.exa.api_key = SECRET;
  let etag = 1;
  const puts: { ifMatch: string | null; body: typeof stored }[] = [];
  const api = createApplicationApi(async (_, init) => {
    if (init?.method === "PUT") {
      const body = JSON.parse(String(init.body)) as typeof stored;
      puts.push({ ifMatch: new Headers(init.headers).get("If-Match"), body });
      stored = body;
      etag += 1;
    }
    return Response.json(stored, { headers: { etag: `"v${etag}"` } });
  });
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={api}>
        <MemorySettings agentName="Ada" />
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return { puts, queryClient, stored: () => stored };
}

const switches = () =>
  ["Use saved memories", "Search past conversations", "Remember things automatically", "Include sensitive topics"].map(
    (name) => screen.getByRole("switch", { name }) as HTMLButtonElement,
  );

describe("memory settings", () => {
  it.each([
    ["memories off", { enabled: false, auto_generate: true }, [false, true, true, true]],
    ["automatic memories off", { enabled: true, auto_generate: false }, [false, false, false, true]],
    ["everything on", { enabled: true, auto_generate: true }, [false, false, false, false]],
  ])("with %s, the switches that wait on another are disabled", async (_, memory, disabled) => {
    renderSettings(memory);
    await screen.findByTestId("memory-settings");
    expect(switches().map((element) => element.disabled)).toEqual(disabled);
  });

  it("writes one key over a fresh read with If-Match, and caches the answer without its secrets", async () => {
    const { puts, queryClient, stored } = renderSettings({ enabled: true, search_enabled: false });
    await screen.findByTestId("memory-settings");
    fireEvent.click(switches()[1]!);
    await waitFor(() => expect(puts).toHaveLength(1));
    expect(puts[0]!.ifMatch).toBe('"v1"');
    expect(puts[0]!.body).toEqual({
      ...customerConfig,
      memory: { ...puts[0]!.body.memory, search_enabled: true },
      tools: puts[0]!.body.tools,
    });
    expect(stored().tools.web_search.exa.api_key).toBe(SECRET);
    await waitFor(() => expect(switches()[1]!.getAttribute("aria-checked")).toBe("true"));
    expect(JSON.stringify(queryClient.getQueryData(queryKeys.agentConfig))).not.toContain(SECRET);
  });
});
