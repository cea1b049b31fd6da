/**
 * What the scripted agent says about itself: its greeting under its configured name, and the model it thinks
 * with when a message mentions "model". Both read the agent's configuration as it is now.
 */
import type { Db } from '../db/database.ts';
import type { JsonObject } from '../http/body.ts';
import { MODELS } from '../platform/catalog.ts';
import { storedConfig } from '../platform/configRoutes.ts';
import { findAgent } from '../platform/store.ts';
import { words, type Step } from './script.ts';

export const GREETING = "Hi, I'm your Lumaro agent. Tell me what you'd like to work on.";
/** The name an agent created without a profile has. */
const DEFAULT_NAME = 'Lumaro';

function agentSection(db: Db, userId: string): JsonObject | null {
  const agent = findAgent(db, userId);
  return agent ? ((storedConfig(db, agent).document.agent as JsonObject | undefined) ?? null) : null;
}

export function greeting(db: Db, userId: string): string {
  const name = agentSection(db, userId)?.name;
  return typeof name === 'string' && name !== '' && name !== DEFAULT_NAME
    ? `Hi, I'm ${name}. Tell me what you'd like to work on.`
    : GREETING;
}

/** The model report a message asks for with the word "model", else nothing. */
export function identitySteps(db: Db, userId: string, text: string): Step[] {
  if (!words(text).has('model')) return [];
  const model = agentSection(db, userId)?.model;
  const known = MODELS.find((candidate) => candidate.id === model);
  return [{ kind: 'text', text: ` I think with ${known?.label ?? String(model)} (${String(model)}).` }];
}
