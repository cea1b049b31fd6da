import type { CustomerConfig } from "@lumaro/client";
import type { AgentConfig } from "../../lib/config/agent-config";

export type EditStep = "name" | "personality" | "focus" | "instructions" | "you";

export const INSTRUCTIONS_MAX = 2000;

/** What the editor edits, read from the configuration. */
export interface ProfileDraft {
  readonly name: string;
  /** A vibe id, or own words; none when neither is set. */
  readonly personality: { readonly vibe: string } | { readonly custom: string } | null;
  readonly focus: string | null;
  readonly you: { readonly name: string; readonly about: string };
}

export function draftOf(config: AgentConfig): ProfileDraft {
  const { agent, user } = config;
  return {
    name: agent.name,
    personality:
      agent.vibe !== "" ? { vibe: agent.vibe } : agent.personality.trim() !== "" ? { custom: agent.personality } : null,
    focus: agent.role === "" ? null : agent.role,
    you: { name: user.name, about: user.about },
  };
}

/** Whether a step's edit may be saved. */
export function stepReady(step: EditStep, draft: ProfileDraft): boolean {
  switch (step) {
    case "name":
      return draft.name.trim() !== "";
    case "personality":
      return draft.personality !== null && ("vibe" in draft.personality || draft.personality.custom.trim() !== "");
    case "focus":
      return draft.focus !== null;
    case "instructions":
      return true;
    case "you":
      return draft.you.name.trim() !== "";
  }
}

/** The configuration change of one step's edit, applied to a freshly read document. */
export function stepChange(step: EditStep, draft: ProfileDraft) {
  return (config: CustomerConfig): CustomerConfig => {
    const agent = { ...config.agent };
    const user = { ...config.user };
    if (step === "name") agent.name = draft.name.trim();
    if (step === "personality" && draft.personality !== null) {
      agent.vibe = "vibe" in draft.personality ? draft.personality.vibe : "";
      agent.personality = "custom" in draft.personality ? draft.personality.custom.trim() : "";
    }
    if (step === "focus" && draft.focus !== null) agent.role = draft.focus;
    if (step === "instructions") user.about = draft.you.about.trim();
    if (step === "you") user.name = draft.you.name.trim();
    return { ...config, agent, user };
  };
}
