import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { customerConfig } from "../../../../packages/client/test/fixtures";
import { conversationPlatform, problem, reply, mountScreen } from "../chat/conversation.support";
import { AboutPanel } from "./AboutPanel";

beforeAll(() => {
  Element.prototype.scrollIntoView ??= function scrollIntoView() {};
});
afterEach(cleanup);

const CATALOG = {
  focuses: [
    { id: "research", name: "Research", description: "Finds things out." },
    { id: "writing", name: "Writing", description: "Drafts and edits." },
  ],
  vibes: [
    { id: "warm", name: "Warm", sample: "Hey there!" },
    { id: "crisp", name: "Crisp", sample: "Hello." },
  ],
};

type Config = typeof customerConfig;
type Overrides = { agent?: Partial<Config["agent"]>; user?: Partial<Config["user"]>; heartbeat?: Config["heartbeat"] };

/** A platform holding one configuration; every write is kept, and `conflict` refuses the next one. */
function aboutPlatform(overrides: Overrides = {}) {
  const platform = conversationPlatform();
  const state = {
    config: {
      ...customerConfig,
      agent: { ...customerConfig.agent, name: "Nova", vibe: "warm", role: "research", ...overrides.agent },
      user: { ...customerConfig.user, name: "Ana", about: "  Be brief.\nAlways cite.", ...overrides.user },
      heartbeat: overrides.heartbeat ?? { enabled: true, interval_minutes: 180 },
    } as Config,
    conflict: false,
    writes: [] as Config[],
  };
  platform.on("GET /api/agents/config", () => reply(state.config, 200, { ETag: '"1"' }));
  platform.on("PUT /api/agents/config", (call) => {
    if (state.conflict) {
      state.conflict = false;
      return reply({ title: "Changed", status: 412, code: "config.version_conflict" }, 412);
    }
    state.config = call.body as Config;
    state.writes.push(state.config);
    return reply(state.config, 200, { ETag: '"2"' });
  });
  platform.on("GET /api/onboarding/catalog", () => CATALOG);
  platform.on("GET /api/models", () => ({ items: [] }));
  return { platform, state };
}

const row = (step: string) => screen.getByTestId(`about-${step}`);
const rowValue = (step: string) => row(step).textContent;

async function openEditor(step: string) {
  fireEvent.click(await screen.findByTestId(`about-${step}`));
  return screen.findByTestId("profile-editor");
}

describe("the about panel", () => {
  it("shows who the agent is, how it works and what it can use", async () => {
    const { platform } = aboutPlatform();
    mountScreen(() => <AboutPanel />, { platform });
    await screen.findByTestId("about-name");
    await waitFor(() => expect(rowValue("personality")).toContain("Warm"));
    expect(rowValue("name")).toContain("Nova");
    expect(rowValue("focus")).toContain("Research");
    expect(rowValue("instructions")).toContain("Be brief.");
    expect(rowValue("instructions")).not.toContain("Always cite.");
    expect(rowValue("you")).toBe("What Nova calls youAna");
    expect(screen.getByRole("radio", { name: "A few times a day" }).getAttribute("aria-checked")).toBe("true");
    expect(screen.getByRole("region", { name: "How Nova works" })).toBeTruthy();
    const links = within(screen.getByRole("region", { name: "What Nova can use" })).getAllByRole("link");
    expect(links.map((link) => link.getAttribute("href"))).toEqual([
      "#/config/permissions",
      "#/config/sign-ins",
      "#/config/memory",
      "#/apps",
    ]);
    expect(screen.getByRole("link", { name: "Quiet hours" }).getAttribute("href")).toBe("#/config/notifications");
  });

  it.each([
    [{ agent: { vibe: "", personality: "Dry wit." } }, "personality", "Your own words"],
    [{ user: { about: "   " } }, "instructions", "Anything Nova should always keep in mind"],
  ])("reads %j in the row %s as %s", async (overrides, step, value) => {
    mountScreen(() => <AboutPanel />, { platform: aboutPlatform(overrides as Overrides).platform });
    await screen.findByTestId(`about-${step}`);
    await waitFor(() => expect(rowValue(step)).toContain(value));
  });

  it("saves only the edited name and closes the editor", async () => {
    const { platform, state } = aboutPlatform();
    mountScreen(() => <AboutPanel />, { platform });
    const editor = await openEditor("name");
    fireEvent.change(within(editor).getByRole("textbox", { name: "Name" }), { target: { value: "  Juno " } });
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByTestId("profile-editor")).toBeNull());
    expect(state.writes).toHaveLength(1);
    expect(state.writes[0]).toEqual({
      ...aboutPlatform().state.config,
      agent: { ...aboutPlatform().state.config.agent, name: "Juno" },
    });
    await waitFor(() => expect(rowValue("name")).toContain("Juno"));
  });

  it("keeps the editor open with the conflict text when the settings changed elsewhere", async () => {
    const { platform, state } = aboutPlatform();
    state.conflict = true;
    mountScreen(() => <AboutPanel />, { platform });
    const editor = await openEditor("name");
    fireEvent.change(within(editor).getByRole("textbox", { name: "Name" }), { target: { value: "Juno" } });
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    expect((await within(editor).findByRole("alert")).textContent).toBe(
      "Your settings changed elsewhere. Save again to apply this edit.",
    );
    fireEvent.click(within(editor).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByTestId("profile-editor")).toBeNull());
    expect(state.config.agent.name).toBe("Juno");
  });

  it("keeps a vibe no longer listed as the saved personality, and writes own words without a vibe", async () => {
    const { platform, state } = aboutPlatform({ agent: { vibe: "retired" } });
    mountScreen(() => <AboutPanel />, { platform });
    const editor = await openEditor("personality");
    const saved = await within(editor).findByRole("radio", { name: /Saved personality/ });
    expect((saved as HTMLInputElement).checked).toBe(true);
    fireEvent.click(within(editor).getByRole("radio", { name: "Write your own" }));
    const save = within(editor).getByRole("button", { name: "Save" }) as HTMLButtonElement;
    expect(save.disabled).toBe(true);
    fireEvent.change(within(editor).getByRole("textbox", { name: "Write your own" }), { target: { value: " Calm. " } });
    fireEvent.click(save);
    await waitFor(() => expect(state.writes).toHaveLength(1));
    expect(state.writes[0]!.agent).toMatchObject({ vibe: "", personality: "Calm." });
  });

  it("writes the check-ins into the heartbeat", async () => {
    const { platform, state } = aboutPlatform({ heartbeat: { enabled: false, interval_minutes: 240 } });
    mountScreen(() => <AboutPanel />, { platform });
    const off = await screen.findByRole("radio", { name: "Off" });
    await waitFor(() => expect(off.getAttribute("aria-checked")).toBe("true"));
    fireEvent.click(screen.getByRole("radio", { name: "Daily" }));
    await waitFor(() => expect(state.writes).toHaveLength(1));
    expect(state.writes[0]!.heartbeat).toEqual({ enabled: true, interval_minutes: 1440 });
  });

  it("deletes the agent once confirmed and goes home", async () => {
    const { platform } = aboutPlatform();
    platform.on("DELETE /api/agents", () => ({ deleted: true }));
    mountScreen(() => <AboutPanel />, { platform, route: "/library" });
    fireEvent.click(await screen.findByRole("button", { name: "Delete Nova" }));
    const confirm = await screen.findByTestId("about-delete-confirm");
    expect(confirm.textContent).toContain("Nova, your conversations and settings will be removed for good.");
    fireEvent.click(within(confirm).getByRole("button", { name: "Delete Nova" }));
    await waitFor(() => expect(window.location.hash).toBe("#/home"));
    expect(platform.calls.some((call) => call.method === "DELETE" && call.path === "/api/agents")).toBe(true);
  });

  it("says the settings did not load, and tries again", async () => {
    const { platform, state } = aboutPlatform();
    let failing = true;
    platform.on("GET /api/agents/config", () =>
      failing ? problem(500, "Broken") : reply(state.config, 200, { ETag: '"1"' }),
    );
    mountScreen(() => <AboutPanel />, { platform });
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain("Your agent's settings didn't load.");
    expect(alert.textContent).toContain("Couldn't load this. Try again in a moment.");
    failing = false;
    fireEvent.click(within(alert).getByRole("button", { name: "Try again" }));
    expect(await screen.findByTestId("about-name")).toBeTruthy();
  });
});
