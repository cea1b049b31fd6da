/**
 * The finished agent set-up kept on this device between the creator and the
 * arrival screen: what the user chose for their agent, who owns it, and
 * whether the agent is already being started from it.
 */

import type { AgentProfile } from "@lumaro/client";

export const AGENT_SETUP_KEY = "orvanel.agent-setup";

export type Personality =
  { readonly kind: "vibe"; readonly vibe: string } | { readonly kind: "custom"; readonly text: string };

export interface AgentSetup {
  readonly name: string;
  readonly personality: Personality;
  readonly focus?: string;
  readonly you?: { readonly name: string; readonly notes: string };
  readonly ownerId?: string;
  readonly started: boolean;
}

/** Why the stored set-up could not be used: unreadable, or it could not be claimed for the user. */
export class AgentSetupError extends Error {
  constructor(
    readonly key:
      | "web.creator.savedUnreadable"
      | "web.creator.signInRequired"
      | "web.creator.claimFailed"
      | "creator.startedLocked"
      | "creator.signInToContinue",
    message: string,
  ) {
    super(message);
    this.name = "AgentSetupError";
  }
}

const unreadable = () =>
  new AgentSetupError("web.creator.savedUnreadable", "Your agent's saved details couldn't be read.");

const notSaved = () => new AgentSetupError("web.creator.claimFailed", "Your agent's details couldn't be saved.");

/** The creator's finished answers, before an owner is known. */
export type SetupValues = Pick<AgentSetup, "name" | "personality" | "focus" | "you">;

type SetupStorage = Pick<Storage, "getItem" | "setItem" | "removeItem">;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);

function boundedText(value: unknown, min: number, max: number, trim: boolean): string | null {
  if (typeof value !== "string") return null;
  const text = trim ? value.trim() : value;
  return text.length >= min && text.length <= max && (!trim || text === value) ? text : null;
}

/** Checks a stored set-up against every rule; anything off makes it unreadable. */
export function parseAgentSetup(text: string): AgentSetup {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    throw unreadable();
  }
  if (!isObject(value)) throw unreadable();
  const name = boundedText(value.name, 1, 64, true);
  const personality = value.personality;
  let parsedPersonality: Personality | null = null;
  if (isObject(personality) && personality.kind === "vibe") {
    const vibe = boundedText(personality.vibe, 1, 64, false);
    parsedPersonality = vibe === null ? null : { kind: "vibe", vibe };
  } else if (isObject(personality) && personality.kind === "custom") {
    const custom = boundedText(personality.text, 1, 1000, false);
    parsedPersonality = custom === null || custom.trim() === "" ? null : { kind: "custom", text: custom };
  }
  if (name === null || parsedPersonality === null) throw unreadable();
  const setup: { -readonly [K in keyof AgentSetup]: AgentSetup[K] } = {
    name,
    personality: parsedPersonality,
    started: false,
  };
  if (value.focus !== undefined) {
    const focus = boundedText(value.focus, 1, 64, false);
    if (focus === null) throw unreadable();
    setup.focus = focus;
  }
  if (value.you !== undefined) {
    const you = value.you;
    const youName = isObject(you) ? boundedText(you.name, 1, 64, true) : null;
    const notes = isObject(you) ? boundedText(you.notes, 0, 1000, true) : null;
    if (youName === null || notes === null) throw unreadable();
    setup.you = { name: youName, notes };
  }
  if (value.ownerId !== undefined) {
    if (typeof value.ownerId !== "string" || value.ownerId === "") throw unreadable();
    setup.ownerId = value.ownerId;
  }
  if (value.started !== undefined && typeof value.started !== "boolean") throw unreadable();
  if (value.started === true && setup.ownerId === undefined) throw unreadable();
  setup.started = value.started === true;
  return setup;
}

export function createAgentSetupStore(storage: () => SetupStorage = () => window.localStorage) {
  const load = (): AgentSetup | null => {
    let text: string | null;
    try {
      text = storage().getItem(AGENT_SETUP_KEY);
    } catch {
      throw unreadable();
    }
    return text === null ? null : parseAgentSetup(text);
  };
  const remove = () => storage().removeItem(AGENT_SETUP_KEY);
  return {
    load,
    /** Makes the stored set-up the user's; one of another user is removed. */
    claim(ownerId: string): AgentSetup | null {
      if (ownerId === "") throw new AgentSetupError("web.creator.signInRequired", "Sign in to continue.");
      const setup = load();
      if (setup === null) return null;
      try {
        if (setup.ownerId !== undefined && setup.ownerId !== ownerId) {
          remove();
          return null;
        }
        if (setup.ownerId === ownerId) return setup;
        const claimed = { ...setup, ownerId };
        storage().setItem(AGENT_SETUP_KEY, JSON.stringify(claimed));
        return claimed;
      } catch {
        throw notSaved();
      }
    },
    /** Stores finished answers for that owner (none while signed out), unless the owner's agent is already starting. */
    save(values: SetupValues, ownerId?: string): AgentSetup {
      let stored: AgentSetup | null = null;
      try {
        stored = load();
      } catch {
        stored = null;
      }
      if (stored?.started && stored.ownerId === ownerId)
        throw new AgentSetupError(
          "creator.startedLocked",
          "Your agent is starting. You can change its details in the conversation.",
        );
      const setup = parseAgentSetup(JSON.stringify({ ...values, ownerId, started: false }));
      try {
        storage().setItem(AGENT_SETUP_KEY, JSON.stringify(setup));
      } catch {
        throw notSaved();
      }
      return setup;
    },
    /** Marks the user's stored set-up as started and answers it. */
    begin(ownerId: string): AgentSetup {
      const setup = load();
      if (setup === null) throw notSaved();
      if (setup.ownerId !== ownerId)
        throw new AgentSetupError("creator.signInToContinue", "Sign in to continue with your agent.");
      const begun = { ...setup, started: true };
      try {
        storage().setItem(AGENT_SETUP_KEY, JSON.stringify(begun));
      } catch {
        throw notSaved();
      }
      return begun;
    },
    /** Removes the stored set-up unless it belongs to another user. */
    clear(ownerId: string): void {
      let setup: AgentSetup | null = null;
      try {
        setup = load();
      } catch {
        setup = null;
      }
      if (setup?.ownerId !== undefined && setup.ownerId !== ownerId) return;
      remove();
    },
    /** Removes whatever is stored, readable or not. */
    discard(): void {
      remove();
    },
  };
}

export type AgentSetupStore = ReturnType<typeof createAgentSetupStore>;

/** The profile a new agent is created with: only when the set-up has a personality, a focus and a user. */
export function toAgentProfile(setup: SetupValues, language: "en" | "es"): AgentProfile | undefined {
  if (setup.focus === undefined || setup.you === undefined) return undefined;
  const personality =
    setup.personality.kind === "vibe"
      ? { vibe: setup.personality.vibe }
      : { custom_personality: setup.personality.text.trim() };
  return {
    name: setup.name,
    focus: setup.focus,
    you: setup.you.notes === "" ? { name: setup.you.name } : { name: setup.you.name, notes: setup.you.notes },
    language,
    ...personality,
  };
}
