import type { App } from '../app.ts';
import { Fields, readObject } from '../http/body.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { DEFAULT_MODEL, MODELS, ONBOARDING_CATALOG, ROLES } from './catalog.ts';
import { configuredModel, dropConfig } from './configRoutes.ts';
import { requireUser } from './guard.ts';
import { findOrCreateUser, findUserByEmail, isEmail } from '../auth/users.ts';
import { homeWire, type ChatRow } from './records.ts';
import { deleteAgentData, findAgent, homeChat, requireAgent, type AgentRow } from './store.ts';

/** An agent reports "provisioning" for a while after its creation, then "running". */
export function agentState(app: App, agent: AgentRow): 'provisioning' | 'running' {
  return Date.parse(agent.created_at) + app.options.provisionMs <= Date.now() ? 'running' : 'provisioning';
}

/** Stores a new agent of the user with its home chat. */
function insertAgent(
  app: App,
  userId: string,
  model: string,
  profile: Record<string, unknown> | null,
  createdAt: string,
): AgentRow {
  const agent: AgentRow = {
    user_id: userId,
    customer_id: newId('cus'),
    namespace: newId('ns', 6),
    model,
    profile: profile ? JSON.stringify(profile) : null,
    created_at: createdAt,
  };
  app.db
    .prepare(
      'INSERT INTO agents (user_id, customer_id, namespace, model, profile, created_at) VALUES (@user_id, @customer_id, @namespace, @model, @profile, @created_at)',
    )
    .run(agent);
  homeChat(app.db, userId);
  return agent;
}

function readProfile(fields: Fields | undefined): Record<string, unknown> | null {
  if (!fields) return null;
  const you = fields.object('you');
  const language = fields.optionalString('language');
  if (language !== undefined && language !== 'en' && language !== 'es')
    throw problems.invalid('"profile.language" must be "en" or "es".');
  return {
    name: fields.string('name', { min: 1, max: 64 }),
    focus: fields.string('focus', { min: 1, max: 64 }),
    vibe: fields.optionalString('vibe', { min: 1, max: 64 }) ?? null,
    custom_personality: fields.optionalString('custom_personality', { min: 1, max: 1000 }) ?? null,
    you: you
      ? { name: you.string('name', { min: 1, max: 64 }), notes: you.optionalString('notes', { max: 1000 }) ?? '' }
      : null,
    language: language ?? null,
  };
}

/**
 * The agent itself (create, status, delete, greeting), its home chat and the fixed catalogues; with the test
 * control router, `POST /__dev/agents` gives the user of an address (made when missing) a running agent.
 */
export function agentRoutes(app: App, router: Router, control: Router | null = null): void {
  router.get('/v1/onboarding/catalog', () => ({ json: ONBOARDING_CATALOG }));
  router.get('/v1/models', (ctx) => {
    requireUser(app, ctx);
    return { json: { items: MODELS } };
  });
  router.get('/v1/roles', (ctx) => {
    requireUser(app, ctx);
    return { json: ROLES };
  });

  router.get('/v1/agents', (ctx) => {
    const agent = requireAgent(app.db, requireUser(app, ctx).id);
    const model = configuredModel(app, agent.user_id) ?? agent.model;
    return {
      json: { customer_id: agent.customer_id, status: agentState(app, agent), model, last_provision_error: null },
    };
  });

  router.post('/v1/agents', async (ctx) => {
    const user = requireUser(app, ctx);
    const fields = new Fields(await readObject(ctx.req, true));
    const model = fields.optionalString('model', { min: 1 }) ?? DEFAULT_MODEL;
    if (!MODELS.some((candidate) => candidate.id === model)) {
      throw new Problem(422, 'model.unknown', 'This model is not available', `Unknown model "${model}".`);
    }
    const profile = readProfile(fields.object('profile'));
    if (findAgent(app.db, user.id)) throw problems.conflict('agent.already_exists', 'You already have an agent');
    const agent = insertAgent(app, user.id, model, profile, now());
    return {
      status: 201,
      json: {
        customer_id: agent.customer_id,
        status: agentState(app, agent),
        namespace: agent.namespace,
        last_provision_error: null,
      },
    };
  });

  router.delete('/v1/agents', async (ctx) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    const chats = app.db.prepare('SELECT chat_id FROM chats WHERE user_id = ?').all(user.id) as { chat_id: string }[];
    await app.runtime.stopChats(chats.map((chat) => chat.chat_id));
    deleteAgentData(app.db, user.id);
    dropConfig(app, user.id);
    return { json: { deleted: true } };
  });

  router.post('/v1/agents/hello', (ctx) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    const chat = homeChat(app.db, user.id);
    app.runtime.greet(chat);
    return { status: 202, json: { chat_id: chat.chat_id } };
  });

  router.get('/v1/agents/home', (ctx) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    const chat: ChatRow = homeChat(app.db, user.id);
    return { json: homeWire(chat) };
  });

  if (!control) return;
  control.post('/__dev/agents', async (ctx) => {
    const email = new Fields(await readObject(ctx.req)).string('email', { min: 1, max: 254 });
    if (!isEmail(email)) throw problems.invalid('"email" must be an e-mail address.');
    const user = findOrCreateUser(app.db, email);
    if (findAgent(app.db, user.id)) throw problems.conflict('agent.already_exists', 'This user already has an agent');
    const longAgo = new Date(Date.now() - app.options.provisionMs - 1000).toISOString();
    const agent = insertAgent(app, user.id, DEFAULT_MODEL, null, longAgo);
    return { status: 201, json: { user_id: user.id, customer_id: agent.customer_id, status: agentState(app, agent) } };
  });
  control.post('/__dev/history', async (ctx) => {
    const fields = new Fields(await readObject(ctx.req));
    const user = findUserByEmail(app.db, fields.string('email', { min: 1, max: 254 }));
    const count = fields.raw('count');
    if (typeof count !== 'number' || !Number.isInteger(count) || count < 1 || count > 20_000) {
      throw problems.invalid('"count" must be a whole number from 1 to 20000.');
    }
    if (!user || !findAgent(app.db, user.id)) throw problems.notFound('agent.not_found', 'This user has no agent');
    app.runtime.seedHistory(homeChat(app.db, user.id), count);
    return { status: 201, json: { count } };
  });
}
