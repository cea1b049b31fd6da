import { describe, expect, it, vi } from "vitest";
import { ProblemError } from "@lumaro/client";
import { customerConfig } from "../../../packages/client/test/fixtures";
import type { AgentSetup } from "./agent-setup";
import { arrivalRound, type ArrivalContext } from "./arrival";

const SETUP: AgentSetup = { name: "Juno", personality: { kind: "vibe", vibe: "warm" }, ownerId: "u1", started: false };

const conflict = () =>
  new ProblemError({
    type: "about:blank",
    title: "You already have an agent",
    status: 409,
    detail: "",
    instance: "",
    code: "agent.already_exists",
  });

/** A round's context over answers of the account reads in turn (the last one repeats). */
function context(
  statuses: string[],
  setup: AgentSetup | null = SETUP,
  create: () => Promise<unknown> = async () => ({ status: "provisioning" }),
) {
  const reads = [...statuses];
  const api = {
    getMe: vi.fn(async () => ({ status: reads.length > 1 ? reads.shift()! : reads[0]! })),
    createAgent: vi.fn(create),
    updateConfig: vi.fn(async (change: (config: typeof customerConfig) => typeof customerConfig) =>
      change(customerConfig),
    ),
    sayHello: vi.fn(async () => undefined),
  };
  const store = {
    load: () => setup,
    begin: vi.fn(() => ({ ...setup!, started: true })),
    clear: vi.fn(),
  };
  const calls: ArrivalContext = {
    api: api as unknown as ArrivalContext["api"],
    store,
    userId: "u1",
    language: "en",
    isCurrent: () => true,
    onBegun: vi.fn(),
    onConfigured: vi.fn(),
    onGreeted: vi.fn(),
    refetchAccount: vi.fn(async () => undefined),
  };
  return { api, store, calls };
}

describe("a round of the arrival", () => {
  it("creates a new agent without a profile, configures it and waits for it to run", async () => {
    const { api, store, calls } = context(["none"]);
    expect(await arrivalRound(calls)).toBe("waiting");
    expect(store.begin).toHaveBeenCalledWith("u1");
    expect(api.createAgent).toHaveBeenCalledWith({});
    expect(calls.onConfigured).toHaveBeenCalledWith(
      expect.objectContaining({
        agent: expect.objectContaining({ name: "Juno", vibe: "warm", role: "personal-assistant" }),
      }),
    );
    expect(api.sayHello).not.toHaveBeenCalled();
  });

  it("goes on when the agent already exists and the account now shows it provisioning", async () => {
    const { calls } = context(["none", "provisioning"], SETUP, async () => Promise.reject(conflict()));
    expect(await arrivalRound(calls)).toBe("waiting");
    expect(calls.onConfigured).toHaveBeenCalled();
  });

  it("fails an existing agent that the account does not show starting", async () => {
    const { calls } = context(["none"], SETUP, async () => Promise.reject(conflict()));
    await expect(arrivalRound(calls)).rejects.toThrow("You already have an agent");
  });

  it.each([
    ["a deleting account", ["deleting"], SETUP, "Your agent couldn't start."],
    ["no set-up and no agent", ["none"], null, "Choose your agent before starting it."],
  ])("fails for %s", async (_case, statuses, setup, message) => {
    await expect(arrivalRound(context(statuses, setup).calls)).rejects.toThrow(message);
  });

  it("greets a running agent and then forgets the set-up", async () => {
    const { api, store, calls } = context(["running"]);
    expect(await arrivalRound(calls)).toBe("greeted");
    expect(api.createAgent).not.toHaveBeenCalled();
    expect(api.sayHello).toHaveBeenCalledTimes(1);
    expect(store.clear).toHaveBeenCalledWith("u1");
    expect(calls.onGreeted).toHaveBeenCalled();
  });

  it("fails the configuration when the user changed meanwhile", async () => {
    const { calls } = context(["provisioning"]);
    let current = true;
    (calls as { isCurrent: () => boolean }).isCurrent = () => current;
    calls.api.updateConfig = vi.fn(async (change) => {
      current = false;
      return change(customerConfig);
    }) as ArrivalContext["api"]["updateConfig"];
    await expect(arrivalRound(calls)).rejects.toThrow("The account session changed.");
  });
});
