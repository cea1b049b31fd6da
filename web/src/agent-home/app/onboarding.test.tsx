import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";
import { DRAFT_KEY } from "@lumaro/core";
import { AGENT_SETUP_KEY } from "../../../dashboard/src/lib/agent-setup";
import {
  fakeAuth,
  fakePlatform,
  fakePorts,
  json,
  problem,
  readySnapshot,
  renderApp,
  resetWindow,
  staticRuntime,
  type FakePlatform,
} from "./fixtures.support";

beforeAll(() => import("./DesktopWorkspace"), 60_000);
beforeEach(() => resetWindow());
afterEach(cleanup);

const CATALOG = {
  focuses: [{ id: "research", name: "Research", description: "Finds things out." }],
  vibes: [
    { id: "warm", name: "Warm", sample: "Hey, lovely to meet you!" },
    { id: "crisp", name: "Crisp", sample: "Hello. Let's get to it." },
    { id: "playful", name: "Playful", sample: "Ooh, a new friend!" },
    { id: "calm", name: "Calm", sample: "Hello, take your time." },
  ],
};

const shown = (testId: string, timeout = 3000) => screen.findByTestId(testId, {}, { timeout });
const question = () => screen.getByRole("heading", { level: 2 }).textContent;
const field = (name: string) => screen.getByRole("textbox", { name }) as HTMLInputElement;
const press = (name: string) => fireEvent.click(screen.getByRole("button", { name }));

function start(user: { id: string } | null, status = "none") {
  const platform = fakePlatform();
  platform.setStatus(status);
  platform.on("GET /v1/onboarding/catalog", () => json(CATALOG));
  renderApp(staticRuntime(readySnapshot(platform, fakeAuth(user))), fakePorts().ports, platform);
  return platform;
}

/** Answers the creator's three questions: a name, the second vibe, and a first name. */
async function answerCreator(name: string) {
  await shown("creator");
  fireEvent.change(field("Name"), { target: { value: `  ${name} ` } });
  fireEvent.click(screen.getByTestId("creator-continue"));
  expect(question()).toBe(`${name} it is. How should I talk?`);
  fireEvent.click(await screen.findByRole("radio", { name: "Crisp" }));
  expect(question()).toBe("Hello. Let's get to it.");
  fireEvent.click(screen.getByTestId("creator-continue"));
  fireEvent.change(field("Your first name"), { target: { value: " Ana " } });
  fireEvent.click(screen.getByTestId("creator-continue"));
}

describe("the agent creator", () => {
  it("asks for a name, suggests others and refuses a blank one", async () => {
    start(null);
    await shown("creator");
    expect(question()).toBe("First things first. What should I be called?");
    expect(screen.getByTestId("creator-step").textContent).toBe("Step 1 of 4");
    expect(field("Name").value).toBe("Pip");
    const suggested = ["Juno", "Wren", "Pico"];
    for (const name of suggested) {
      press("Suggest another name");
      expect(field("Name").value).toBe(name);
    }
    fireEvent.change(field("Name"), { target: { value: "   " } });
    fireEvent.click(screen.getByTestId("creator-continue"));
    expect(screen.getByRole("alert").textContent).toBe("Give your agent a name.");
    expect(document.activeElement).toBe(field("Name"));
    expect(question()).toBe("First things first. What should I be called?");
  });

  it("offers three vibes and your own words, which need some text", async () => {
    start(null);
    await shown("creator");
    fireEvent.click(screen.getByTestId("creator-continue"));
    const radios = (await screen.findAllByRole("radio")).map((radio) => radio.closest("label")?.textContent);
    expect(radios).toEqual(["Warm", "Crisp", "Playful", "Write your own"]);
    const next = screen.getByTestId("creator-continue") as HTMLButtonElement;
    expect(next.disabled).toBe(true);
    fireEvent.click(screen.getByRole("radio", { name: "Write your own" }));
    expect(next.disabled).toBe(true);
    fireEvent.change(screen.getByRole("textbox", { name: "Write your own" }), { target: { value: "Dry wit." } });
    expect(next.disabled).toBe(false);
  });

  it("shows the failure of the choices and tries again", async () => {
    const platform = start(null);
    let failing = true;
    platform.on("GET /v1/onboarding/catalog", () => (failing ? problem(500, "server.error") : json(CATALOG)));
    await shown("creator");
    fireEvent.click(screen.getByTestId("creator-continue"));
    // The catalogue is read again a few times before the failure shows.
    const alert = await screen.findByRole("alert", {}, { timeout: 12_000 });
    expect(alert.textContent).toContain("Couldn't load the choices.");
    failing = false;
    press("Try again");
    expect(await screen.findByRole("radio", { name: "Warm" })).toBeTruthy();
  }, 20_000);

  it("keeps the draft on the device, so a new window starts where the user was", async () => {
    start(null);
    await shown("creator");
    fireEvent.change(field("Name"), { target: { value: "Otto" } });
    expect(JSON.parse(localStorage.getItem(DRAFT_KEY)!).name).toBe("Otto");
    cleanup();
    start(null);
    await shown("creator");
    expect(field("Name").value).toBe("Otto");
  });
});

describe("a signed-out newcomer", () => {
  it("saves the answers without an owner and goes on to create the account; Back returns to the creator", async () => {
    start(null);
    await answerCreator("Juno");
    expect(await screen.findByRole("heading", { name: "Create your account" })).toBeTruthy();
    expect(screen.getByTestId("account-step").textContent).toContain("Your agent: Juno");
    expect(JSON.parse(localStorage.getItem(AGENT_SETUP_KEY)!)).toEqual({
      name: "Juno",
      personality: { kind: "vibe", vibe: "crisp" },
      you: { name: "Ana", notes: "" },
      started: false,
    });
    press("Back");
    expect(field("Your first name").value).toBe(" Ana ");
  });

  it("can sign in from the first step instead, and come back", async () => {
    start(null);
    await shown("creator");
    press("Sign in");
    expect(await screen.findByRole("heading", { name: "Welcome back" })).toBeTruthy();
    press("Back");
    expect(question()).toBe("First things first. What should I be called?");
  });
});

/** The platform of a user without an agent: creating one starts it, and it runs from the next account read. */
function startingPlatform(platform: FakePlatform) {
  platform.on("POST /v1/agents", () => {
    platform.setStatus("running");
    return json({ customer_id: "cus_1", status: "provisioning", namespace: "ns", last_provision_error: null }, 201);
  });
  platform.on("POST /v1/agents/hello", () => json({ chat_id: "home" }, 202));
}

describe("the arrival", () => {
  it("creates the agent, applies the answers, greets it and opens the workspace", async () => {
    const platform = start({ id: "user-1" });
    startingPlatform(platform);
    await answerCreator("Juno");
    expect(await shown("workspace", 8000)).toBeTruthy();
    const created = platform.calls.find((call) => call.method === "POST" && call.path === "/v1/agents");
    expect(created?.body).toEqual({});
    const written = platform.calls.filter((call) => call.method === "PUT").at(-1)?.body as {
      agent: Record<string, string>;
      user: Record<string, string>;
    };
    expect(written.agent).toMatchObject({ name: "Juno", role: "personal-assistant", vibe: "crisp", personality: "" });
    expect(written.user).toMatchObject({ name: "Ana", about: "", language: "en" });
    expect(platform.count("POST", "/v1/agents/hello")).toBe(1);
    expect(platform.count("POST", "/v1/agents")).toBe(1);
    expect(localStorage.getItem(AGENT_SETUP_KEY)).toBeNull();
    expect(localStorage.getItem(DRAFT_KEY)).toBeNull();
  });

  it("says the agent could not start, and starts it on Try again", async () => {
    localStorage.setItem(
      AGENT_SETUP_KEY,
      JSON.stringify({ name: "Juno", personality: { kind: "vibe", vibe: "warm" }, ownerId: "user-1" }),
    );
    const platform = start({ id: "user-1" });
    platform.on("POST /v1/agents", () => problem(500, "server.error"));
    const arrival = await shown("arrival");
    expect(arrival.textContent).toContain("Getting Juno ready");
    await waitFor(() =>
      expect(screen.getByRole("alert").textContent).toContain("Your agent couldn't start. Try again."),
    );
    startingPlatform(platform);
    press("Try again");
    expect(await shown("workspace", 8000)).toBeTruthy();
  });

  it("shows the checklist while the agent's computer is set up", async () => {
    localStorage.setItem(
      AGENT_SETUP_KEY,
      JSON.stringify({ name: "Juno", personality: { kind: "vibe", vibe: "warm" }, ownerId: "user-1", started: true }),
    );
    start({ id: "user-1" }, "provisioning");
    await shown("arrival");
    const states = () => [...document.querySelectorAll("[data-testid=arrival] li")].map((item) => item.textContent);
    await waitFor(() =>
      expect(states()).toEqual(["Saving Juno's profileDone", "Setting up Juno's computerIn progress", "ReadyWaiting"]),
    );
    expect(screen.getByRole("status").textContent).toBe("1 of 3 complete");
  });
});

/**
 * The web platform's named locks for windows of one profile, in memory (jsdom has none): a request
 * waits until the earlier holders of the same name are done.
 */
function windowLocks() {
  const queues = new Map<string, Promise<unknown>>();
  return {
    request(name: string, work: () => Promise<unknown>) {
      const turn = (queues.get(name) ?? Promise.resolve()).then(work);
      queues.set(
        name,
        turn.catch(() => undefined),
      );
      return turn;
    },
  };
}

describe("two windows on the arrival", () => {
  beforeEach(() => Object.defineProperty(navigator, "locks", { value: windowLocks(), configurable: true }));
  afterEach(() => Reflect.deleteProperty(navigator, "locks"));

  it("greet the running agent once: the second window's round finds the set-up gone and opens the workspace", async () => {
    localStorage.setItem(
      AGENT_SETUP_KEY,
      JSON.stringify({ name: "Juno", personality: { kind: "vibe", vibe: "warm" }, ownerId: "user-1", started: true }),
    );
    const platform = fakePlatform();
    startingPlatform(platform);
    const auth = fakeAuth({ id: "user-1" });
    for (let window = 0; window < 2; window += 1)
      renderApp(staticRuntime(readySnapshot(platform, auth)), fakePorts().ports, platform);
    await waitFor(() => expect(screen.getAllByTestId("workspace")).toHaveLength(2), { timeout: 8000 });
    expect(platform.count("POST", "/v1/agents/hello")).toBe(1);
    expect(localStorage.getItem(AGENT_SETUP_KEY)).toBeNull();
  });
});

describe("the restart", () => {
  it.each([
    ["failed", "Nova is asleep", "Wake Nova up"],
    ["evicted", "Nova needs restoring", "Restore Nova"],
  ])("wakes a %s agent with the model it had", async (status, title, action) => {
    const platform = start({ id: "user-1" }, status);
    platform.on("GET /v1/agents", () =>
      json({ customer_id: "cus_1", status, model: "model-b", last_provision_error: null }),
    );
    let answer = () => problem(500, "server.error");
    platform.on("POST /v1/agents", () => answer());
    const restart = await shown("restart");
    await waitFor(() => expect(restart.querySelector("h2")?.textContent).toBe(title));
    press(action);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe("Nova couldn't start. Try again."));
    answer = () => {
      platform.setStatus("running");
      return json({ customer_id: "cus_1", status: "provisioning", namespace: "ns", last_provision_error: null }, 201);
    };
    press(action);
    expect(await shown("workspace", 8000)).toBeTruthy();
    expect(platform.calls.filter((call) => call.method === "POST" && call.path === "/v1/agents").at(-1)?.body).toEqual({
      model: "model-b",
    });
  });
});
