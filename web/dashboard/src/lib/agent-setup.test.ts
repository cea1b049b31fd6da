import { describe, expect, it } from "vitest";
import { createAgentSetupStore, parseAgentSetup, toAgentProfile, AGENT_SETUP_KEY } from "./agent-setup";

const VALID = { name: "Pip", personality: { kind: "vibe", vibe: "warm" } };

function memoryStore() {
  const items = new Map<string, string>();
  const store = createAgentSetupStore(() => ({
    getItem: (key) => items.get(key) ?? null,
    setItem: (key, value) => void items.set(key, value),
    removeItem: (key) => void items.delete(key),
  }));
  return { items, store };
}

describe("the saved agent set-up", () => {
  it.each([
    ["a minimal set-up", VALID, true],
    [
      "a full, started one with an owner",
      { ...VALID, focus: "work", you: { name: "Ana", notes: "" }, ownerId: "u1", started: true },
      true,
    ],
    ["a custom personality", { ...VALID, personality: { kind: "custom", text: "Dry wit." } }, true],
    ["a 65-character name", { ...VALID, name: "x".repeat(65) }, false],
    ["a name with spaces around it", { ...VALID, name: " Pip " }, false],
    ["a blank custom personality", { ...VALID, personality: { kind: "custom", text: "   " } }, false],
    ["no personality", { name: "Pip" }, false],
    ["started without an owner", { ...VALID, started: true }, false],
    ["a 1001-character note", { ...VALID, you: { name: "Ana", notes: "n".repeat(1001) } }, false],
  ])("%s is readable: %s", (_name, value, readable) => {
    if (readable) expect(parseAgentSetup(JSON.stringify(value)).name).toBe("Pip");
    else expect(() => parseAgentSetup(JSON.stringify(value))).toThrow("Your agent's saved details couldn't be read.");
  });

  it("claims an ownerless set-up, keeps the user's own, and removes another user's", () => {
    const { items, store } = memoryStore();
    expect(() => store.claim("")).toThrow("Sign in to continue.");
    expect(store.claim("u1")).toBeNull();
    items.set(AGENT_SETUP_KEY, JSON.stringify(VALID));
    expect(store.claim("u1")?.ownerId).toBe("u1");
    expect(JSON.parse(items.get(AGENT_SETUP_KEY)!).ownerId).toBe("u1");
    store.clear("u2");
    expect(items.has(AGENT_SETUP_KEY)).toBe(true);
    expect(store.claim("u2")).toBeNull();
    expect(items.has(AGENT_SETUP_KEY)).toBe(false);
  });

  it("is begun only by its owner, and cannot be overwritten by that owner once begun", () => {
    const { store } = memoryStore();
    expect(() => store.begin("u1")).toThrow("Your agent's details couldn't be saved.");
    store.save(VALID as Parameters<typeof store.save>[0]);
    expect(() => store.begin("u1")).toThrow("Sign in to continue with your agent.");
    store.claim("u1");
    expect(store.begin("u1").started).toBe(true);
    expect(() => store.save({ ...VALID, name: "Juno" } as Parameters<typeof store.save>[0], "u1")).toThrow(
      "Your agent is starting. You can change its details in the conversation.",
    );
    expect(store.save({ ...VALID, name: "Juno" } as Parameters<typeof store.save>[0], "u2")).toMatchObject({
      name: "Juno",
      ownerId: "u2",
      started: false,
    });
  });

  it.each([
    ["without a focus", { ...VALID, you: { name: "Ana", notes: "" } }, undefined],
    ["without a user", { ...VALID, focus: "work" }, undefined],
    [
      "with a vibe and no notes",
      { ...VALID, focus: "work", you: { name: "Ana", notes: "" } },
      { name: "Pip", focus: "work", you: { name: "Ana" }, language: "es", vibe: "warm" },
    ],
    [
      "with own words and notes",
      {
        name: "Pip",
        personality: { kind: "custom", text: " Dry. " },
        focus: "work",
        you: { name: "Ana", notes: "Hi" },
      },
      { name: "Pip", focus: "work", you: { name: "Ana", notes: "Hi" }, language: "es", custom_personality: "Dry." },
    ],
  ])("makes a creation profile %s", (_case, setup, profile) => {
    expect(toAgentProfile(setup as Parameters<typeof toAgentProfile>[0], "es")).toEqual(profile);
  });
});
