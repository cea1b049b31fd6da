import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { ApplicationApiProvider, createApplicationApi } from "@lumaro/client";
import { localization } from "@lumaro/localization";
import { customerConfig } from "../../../../packages/client/test/fixtures";
import { useAgentConfig } from "../../hooks/platform";
import { ThinkingRow } from "../about/ThinkingRow";
import { HeaderModelButton } from "./HeaderModelButton";

beforeAll(() => {
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  };
  Element.prototype.scrollIntoView ??= function scrollIntoView() {};
});

const model = (id: string, label: string, extra: Record<string, unknown> = {}) => ({
  id,
  name: `Full ${label}`,
  label,
  description: "",
  provider: id.split("/")[0],
  provider_name: id.split("/")[0]!.toUpperCase(),
  context_length: 200000,
  capabilities: { reasoning: false, vision: false, tools: true },
  recommended: false,
  tier: "premium",
  credits_per_message: 2,
  ...extra,
});

const CATALOG = {
  items: [
    model("acme/fast", "Fast", { tier: "included", credits_per_message: null }),
    model("acme/deep", "Deep", { capabilities: { reasoning: true, vision: false, tools: true } }),
    { ...model("odd/broken", "Broken"), capabilities: null },
    model("bolt/sky", "Sky"),
  ],
};

const reply = (body: unknown, status = 200, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json", ...headers } });

/** An in-test platform holding one configuration whose revision moves with every write. */
function platform(options: { catalog?: unknown; model?: string } = {}) {
  let revision = 1;
  let config = { ...customerConfig, agent: { ...customerConfig.agent, model: options.model ?? "acme/fast" } };
  const writes: { ifMatch: string | null; model: string }[] = [];
  const state = { staleWrite: false };
  const api = createApplicationApi(async (path, init = {}) => {
    const method = init.method ?? "GET";
    if (path === "/api/models") return reply(options.catalog ?? CATALOG);
    if (path === "/api/agents/config" && method === "GET") return reply(config, 200, { ETag: `"${revision}"` });
    if (path === "/api/agents/config" && method === "PUT") {
      const ifMatch = new Headers(init.headers).get("If-Match");
      if (state.staleWrite || ifMatch !== `"${revision}"`) {
        return reply({ title: "Changed", status: 412, code: "config.version_conflict" }, 412);
      }
      config = JSON.parse(init.body as string) as typeof config;
      writes.push({ ifMatch, model: config.agent.model });
      revision += 1;
      return reply(config, 200, { ETag: `"${revision}"` });
    }
    return reply({ title: "Not found", status: 404, code: "route.not_found" }, 404);
  });
  /** Someone else switches the model: the revision moves on. */
  const elsewhere = (model: string) => {
    config = { ...config, agent: { ...config.agent, model } };
    revision += 1;
  };
  return { api, writes, state, elsewhere, current: () => config.agent.model };
}

/** The header as the conversation has it: the model comes from the cached configuration. */
function Header() {
  return (
    <header data-testid="header">
      <span>Nova</span>
      <HeaderModelButton modelId={useAgentConfig().data?.agent.model} />
    </header>
  );
}

function renderWith(fake: ReturnType<typeof platform>, ui: ReactNode) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={fake.api}>
        {ui}
        <Toaster />
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return queryClient;
}

const renderButton = (fake: ReturnType<typeof platform>) => renderWith(fake, <Header />);

async function openPicker(label: string) {
  fireEvent.click(await screen.findByRole("button", { name: `Model: ${label}. Choose a model` }));
  const picker = await screen.findByTestId("model-picker");
  await within(picker).findByTestId("model-list", {}, { timeout: 10_000 }); // the list's code arrives after the popup opens
  return picker;
}

const rowModels = (picker: HTMLElement) =>
  within(picker)
    .queryAllByTestId("model-row")
    .map((row) => row.dataset.model);

afterEach(cleanup);

describe("the conversation header's model button", () => {
  it("shows the valid models of a catalogue with a broken entry, and leaves that entry out", async () => {
    const fake = platform();
    renderButton(fake);
    const picker = await openPicker("Fast");
    expect(rowModels(picker)).toEqual(["acme/fast", "acme/deep", "bolt/sky"]);
    expect(screen.getByTestId("header")).toHaveProperty("isConnected", true);
  });

  it("puts the caret in the search field when the list arrives after the popup opened", async () => {
    renderButton(platform());
    const picker = await openPicker("Fast");
    await waitFor(() => expect(document.activeElement).toBe(within(picker).getByTestId("model-search")));
  });

  it("is absent while the catalogue failed to load", async () => {
    const fake = platform({ catalog: { models: [] } });
    renderButton(fake);
    await waitFor(() => expect(screen.getByText("Nova")).toBeTruthy());
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(screen.queryByTestId("chat-header-model")).toBeNull();
  });

  it("shows the first included model when the configured one left the catalogue, and choosing it writes nothing", async () => {
    const fake = platform({ model: "gone/model" });
    renderButton(fake);
    const picker = await openPicker("Fast");
    fireEvent.click(within(picker).getAllByTestId("model-row")[0]!);
    await act(() => new Promise((resolve) => setTimeout(resolve, 20)));
    expect(fake.writes).toEqual([]);
  });

  it("writes the chosen model with the configuration's revision and says so", async () => {
    const fake = platform();
    renderButton(fake);
    const picker = await openPicker("Fast");
    fireEvent.click(within(picker).getByRole("option", { name: /^Deep by ACME/ }));
    await screen.findByText("Switched to Deep");
    expect(fake.writes).toEqual([{ ifMatch: '"1"', model: "acme/deep" }]);
    expect(screen.queryByTestId("model-picker")).toBeNull();
    await screen.findByRole("button", { name: "Model: Deep. Choose a model" });
  });

  it("keeps the model and says so when the write is refused", async () => {
    const fake = platform();
    fake.state.staleWrite = true;
    renderButton(fake);
    const picker = await openPicker("Fast");
    fireEvent.click(within(picker).getByRole("option", { name: /^Sky by BOLT/ }));
    await screen.findByText("Couldn't switch models. Try again.");
    expect(fake.current()).toBe("acme/fast");
    expect(screen.getByRole("button", { name: "Model: Fast. Choose a model" })).toBeTruthy();
  });
});

describe("the model list", () => {
  it("searches, filters by trait and by provider", async () => {
    renderButton(platform());
    const picker = await openPicker("Fast");
    const search = within(picker).getByRole("combobox", { name: "Search models" });
    fireEvent.change(search, { target: { value: "sky bolt" } });
    expect(rowModels(picker)).toEqual(["bolt/sky"]);
    expect(within(picker).getByText("1 model")).toBeTruthy();
    fireEvent.change(search, { target: { value: "nothing here" } });
    expect(within(picker).getByText("No model matches that.")).toBeTruthy();
    fireEvent.change(search, { target: { value: "" } });
    fireEvent.click(within(picker).getByRole("button", { name: "Thinks first" }));
    expect(rowModels(picker)).toEqual(["acme/deep"]);
    fireEvent.click(within(picker).getByRole("button", { name: "Included" }));
    expect(rowModels(picker)).toEqual(["acme/fast"]);
  });

  it.each([
    ["acme/fast", "Fast"],
    ["bolt/sky", "Sky"],
  ])("opens with the model in use (%s) highlighted, scrolled to and detailed", async (id, label) => {
    const scrolled: Element[] = [];
    const scrollIntoView = vi.spyOn(Element.prototype, "scrollIntoView").mockImplementation(function (this: Element) {
      scrolled.push(this);
    });
    try {
      renderButton(platform({ model: id }));
      const picker = await openPicker(label);
      const details = within(picker).getByTestId("model-details");
      expect(within(details).getByRole("heading").textContent).toBe(label);
      expect(details.textContent).toContain("In use");
      const highlighted = within(picker).getByRole("option", { selected: true });
      expect(highlighted.dataset.model).toBe(id);
      expect(scrolled).toContain(highlighted);
    } finally {
      scrollIntoView.mockRestore();
    }
  });
});

describe("the about panel's Thinking row", () => {
  it("opens the same picker and writes the chosen model", async () => {
    const fake = platform();
    renderWith(fake, <ThinkingRow />);
    await waitFor(() => expect(screen.getByTestId("about-thinking").textContent).toContain("Fast"));
    fireEvent.click(screen.getByTestId("about-thinking"));
    const picker = await screen.findByTestId("model-picker");
    fireEvent.click(within(picker).getByRole("option", { name: /^Sky by BOLT/ }));
    await waitFor(() => expect(fake.writes).toEqual([{ ifMatch: '"1"', model: "bolt/sky" }]));
    await waitFor(() => expect(screen.getByTestId("about-thinking").textContent).toContain("Sky"));
  });

  it("says a refused write in the app's language and shows the model the settings hold now", async () => {
    const fake = platform();
    renderWith(fake, <ThinkingRow />);
    localization.setLocale("es");
    try {
      await waitFor(() => expect(screen.getByTestId("about-thinking").textContent).toContain("Fast"));
      fake.elsewhere("acme/deep");
      fake.state.staleWrite = true;
      fireEvent.click(screen.getByTestId("about-thinking"));
      const picker = await screen.findByTestId("model-picker");
      await within(picker).findByTestId("model-list", {}, { timeout: 10_000 });
      fireEvent.click(within(picker).getByRole("option", { name: /^Sky/ }));
      await screen.findByText("Tus ajustes cambiaron en otro lugar. Guarda de nuevo para aplicar este cambio.");
      await waitFor(() => expect(screen.getByTestId("about-thinking").textContent).toContain("Deep"));
      expect(fake.writes).toEqual([]);
    } finally {
      localization.setLocale("en");
    }
  });
});
