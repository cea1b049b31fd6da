/**
 * One round of the arrival: from a saved agent set-up to a running, configured
 * and greeted agent. Each round does what the account's status allows and
 * ends; the account polling starts the next round with the new status. One
 * set-up gives one greeting: the round that took it greets and forgets it at
 * once, under the lock that keeps a second window's round waiting.
 */
import { ProblemError, type ApplicationApi, type CustomerConfig } from "@lumaro/client";
import type { MessageKey } from "@lumaro/localization";
import { writeAgentConfig, type AgentConfig } from "./config/agent-config";
import { toAgentProfile, type AgentSetup, type AgentSetupStore } from "./agent-setup";

/** A failure of the arrival, named by its catalogue key. */
export class ArrivalError extends Error {
  constructor(
    readonly key: MessageKey,
    message: string,
  ) {
    super(message);
    this.name = "ArrivalError";
  }
}

const LIVE_STATUSES = new Set(["running", "provisioning"]);
const couldNotStart = () => new ArrivalError("arrival.couldNotStart", "Your agent couldn't start.");

export interface ArrivalContext {
  readonly api: Pick<ApplicationApi, "getMe" | "createAgent" | "updateConfig" | "sayHello">;
  readonly store: Pick<AgentSetupStore, "load" | "begin" | "clear">;
  readonly userId: string;
  readonly language: "en" | "es";
  /** False once the screen is gone or another user signed in: the round then stops quietly. */
  isCurrent(): boolean;
  /** The set-up was marked started. */
  onBegun(setup: AgentSetup): void;
  onConfigured(config: AgentConfig): void;
  /** The agent was greeted, by this round or by another window's: forget the draft and read the account again. */
  onGreeted(): Promise<void> | void;
  refetchAccount(): Promise<unknown>;
}

/** The configuration change that applies a set-up's answers. */
export function applySetup(setup: AgentSetup, language: "en" | "es") {
  return (config: CustomerConfig): CustomerConfig => {
    const agent = { ...config.agent, name: setup.name };
    if (setup.personality) {
      agent.role = setup.focus ?? "personal-assistant";
      agent.vibe = setup.personality.kind === "vibe" ? setup.personality.vibe : "";
      agent.personality = setup.personality.kind === "custom" ? setup.personality.text : "";
    }
    const user = { ...config.user, language };
    if (setup.you) {
      user.name = setup.you.name;
      user.about = setup.you.notes;
    }
    return { ...config, agent, user };
  };
}

async function createAgent(context: ArrivalContext, setup: AgentSetup | null) {
  if (setup === null) throw new ArrivalError("arrival.chooseFirst", "Choose your agent before starting it.");
  const profile = toAgentProfile(setup, context.language);
  try {
    const created = await context.api.createAgent(profile ? { profile } : {});
    if (created.status === "failed") throw couldNotStart();
    return { status: created.status, configured: profile !== undefined };
  } catch (error) {
    if (!(error instanceof ProblemError && error.status === 409 && error.code === "agent.already_exists")) throw error;
    const fresh = await context.api.getMe();
    if (!LIVE_STATUSES.has(fresh.status)) throw error;
    return { status: fresh.status, configured: false };
  }
}

/** Runs one round; answers whether the agent was greeted. */
export async function arrivalRound(context: ArrivalContext): Promise<"greeted" | "waiting" | "stopped"> {
  let chosen: AgentSetup | null = null;
  if (context.store.load()?.ownerId === context.userId) {
    chosen = context.store.begin(context.userId);
    context.onBegun(chosen);
  }
  let { status } = await context.api.getMe();
  if (!context.isCurrent()) return "stopped";
  if (status === "deleting") throw couldNotStart();
  let configured = false;
  if (!LIVE_STATUSES.has(status)) ({ status, configured } = await createAgent(context, chosen));
  if (!context.isCurrent()) return "stopped";
  if (chosen !== null && !configured) {
    const saved = await writeAgentConfig(context.api, applySetup(chosen, context.language));
    if (!context.isCurrent()) throw new ArrivalError("arrival.sessionChanged", "The account session changed.");
    context.onConfigured(saved);
  }
  if (status !== "running") {
    await context.refetchAccount();
    return "waiting";
  }
  // Only the round that took the stored set-up greets. A second window that waited on the lock while
  // the first one greeted finds no set-up: the agent has been greeted already.
  if (chosen !== null) {
    await context.api.sayHello();
    context.store.clear(context.userId);
    if (!context.isCurrent()) return "stopped";
  }
  await context.onGreeted();
  return "greeted";
}
