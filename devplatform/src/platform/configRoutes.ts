import type { App } from '../app.ts';
import type { Db } from '../db/database.ts';
import { isObject, readJson, type Json, type JsonObject } from '../http/body.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { MODELS } from './catalog.ts';
import { requireUser } from './guard.ts';
import { findAgent, requireAgent, type AgentRow } from './store.ts';

/** The answers of the agent's set-up that its first configuration carries. */
interface AgentProfile {
  name?: string;
  focus?: string;
  vibe?: string;
  custom_personality?: string;
  you?: { name?: string; notes?: string };
  language?: string;
}

/** The configuration document a new agent starts with. */
export function defaultConfig(agent: AgentRow): JsonObject {
  const profile = agent.profile ? (JSON.parse(agent.profile) as AgentProfile) : null;
  return {
    version: 1,
    agent: {
      name: profile?.name ?? 'Lumaro',
      soul: '',
      role: profile?.focus ?? '',
      vibe: profile?.vibe ?? '',
      personality: profile?.custom_personality ?? '',
      model: agent.model,
      temperature: 0.7,
    },
    user: { name: profile?.you?.name ?? '', about: profile?.you?.notes ?? '', language: profile?.language ?? 'en' },
    integrations: { composio: { connections: [], installed: [] } },
    skills: { installed: [], sources: [] },
    roles: { items: [] },
    memory: { enabled: true, search_enabled: true, auto_generate: true, include_sensitive: false },
    heartbeat: { enabled: false, interval_minutes: 60 },
    autonomy: { paused: false },
    tools: {
      web_search: {
        backend: 'auto',
        extract_model: '',
        brave: { api_key: '' },
        exa: { api_key: '' },
        tavily: { api_key: '' },
        firecrawl: { api_key: '', api_url: '' },
        parallel: { api_key: '', mode: 'fast' },
      },
      vision: { api_key: '', model: '', timeout_seconds: 60, temperature: 0 },
      moa: { aggregator_model: '', reference_models: [] },
      mcp: { servers: [] },
      security: { osv_endpoint: '', website_blocklist: [] },
      approvals: { rules: [] },
    },
  };
}

type Check = (value: Json | undefined, path: string) => void;

const fail = (path: string, expected: string) => {
  throw problems.invalid(`"${path}" must be ${expected}.`);
};
const text: Check = (v, p) => void (typeof v !== 'string' && fail(p, 'a string'));
const bool: Check = (v, p) => void (typeof v !== 'boolean' && fail(p, 'a boolean'));
const num =
  (min: number, max: number, integer = false): Check =>
  (v, p) =>
    void (
      (typeof v !== 'number' || v < min || v > max || (integer && !Number.isInteger(v))) &&
      fail(p, `${integer ? 'an integer' : 'a number'} between ${min} and ${max}`)
    );
const oneOf =
  (...options: string[]): Check =>
  (v, p) =>
    void (!options.includes(v as string) && fail(p, options.join(' or ')));
const list =
  (item: Check): Check =>
  (v, p) => {
    if (!Array.isArray(v)) return fail(p, 'an array');
    v.forEach((element, index) => item(element, `${p}[${index}]`));
  };
const shape =
  (members: Record<string, Check>): Check =>
  (v, p) => {
    if (!isObject(v)) return fail(p, 'an object');
    for (const [key, check] of Object.entries(members)) if (v[key] !== undefined) check(v[key], `${p}.${key}`);
  };
const id: Check = (v, p) => void ((typeof v !== 'string' || v === '') && fail(p, 'a non-empty string'));

const rule = shape({
  id,
  action: id,
  effect: oneOf('allow', 'ask', 'deny'),
  scope: shape({ hostname: id, recipient: id, account: id }),
});

/** The structure of the agent configuration; members it does not name are kept as they are. */
const CONFIG = shape({
  version: num(1, Number.MAX_SAFE_INTEGER, true),
  agent: shape({
    name: text,
    soul: text,
    role: text,
    vibe: text,
    personality: text,
    model: text,
    temperature: num(0, 2),
  }),
  user: shape({ name: text, about: text, language: oneOf('en', 'es') }),
  integrations: shape({
    composio: shape({ connections: list(text), installed: list(shape({ slug: id, enabled: bool })) }),
  }),
  skills: shape({
    installed: list(shape({ id, enabled: bool })),
    sources: list(shape({ id, name: text, repository: text, ref: text, paths: list(text) })),
  }),
  roles: shape({
    items: list(
      shape({ name: id, description: text, guidelines: text, tools: list(text), model: text, enabled: bool }),
    ),
  }),
  memory: shape({ enabled: bool, search_enabled: bool, auto_generate: bool, include_sensitive: bool }),
  heartbeat: shape({ enabled: bool, interval_minutes: num(15, 1440, true) }),
  autonomy: shape({ paused: bool }),
  tools: shape({
    web_search: shape({
      backend: oneOf('auto', 'brave', 'firecrawl', 'exa', 'tavily', 'parallel'),
      extract_model: text,
    }),
    vision: shape({ api_key: text, model: text, timeout_seconds: num(1, 600, true), temperature: num(0, 2) }),
    moa: shape({ aggregator_model: text, reference_models: list(text) }),
    mcp: shape({ servers: list(shape({ name: id, url: id, bearer_token: text })) }),
    security: shape({ osv_endpoint: text, website_blocklist: list(text) }),
    approvals: shape({ rules: list(rule) }),
  }),
});

interface StoredConfig {
  document: JsonObject;
  revision: number;
}

/** The agent's configuration as stored, or the one it started with. */
export function storedConfig(db: Db, agent: AgentRow): StoredConfig {
  const row = db.prepare('SELECT value FROM settings WHERE key = ?').get(`config:${agent.user_id}`) as
    { value: string } | undefined;
  return row ? (JSON.parse(row.value) as StoredConfig) : { document: defaultConfig(agent), revision: 1 };
}

const load = (app: App, agent: AgentRow): StoredConfig => storedConfig(app.db, agent);

function save(app: App, agent: AgentRow, stored: StoredConfig): void {
  app.db
    .prepare('INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = excluded.value')
    .run(`config:${agent.user_id}`, JSON.stringify(stored));
}

const etag = (stored: StoredConfig) => `"cfg-${stored.revision}"`;

/** The model the agent is configured with (the configuration wins over the creation choice). */
export function configuredModel(app: App, userId: string): string | null {
  const agent = findAgent(app.db, userId);
  if (!agent) return null;
  const model = (load(app, agent).document.agent as JsonObject | undefined)?.model;
  return typeof model === 'string' ? model : agent.model;
}

/** Forgets a user's configuration (when the agent is deleted). */
export function dropConfig(app: App, userId: string): void {
  app.db.prepare('DELETE FROM settings WHERE key = ?').run(`config:${userId}`);
}

/** The agent configuration document, read with an entity tag and replaced only with a matching "If-Match". */
export function configRoutes(app: App, router: Router): void {
  router.get('/v1/agents/config', (ctx) => {
    const agent = requireAgent(app.db, requireUser(app, ctx).id);
    const stored = load(app, agent);
    return { json: stored.document, headers: { ETag: etag(stored) } };
  });

  router.put('/v1/agents/config', async (ctx) => {
    const agent = requireAgent(app.db, requireUser(app, ctx).id);
    const document = await readJson(ctx.req);
    const ifMatch = ctx.req.headers['if-match'];
    if (!ifMatch)
      throw new Problem(
        428,
        'config.if_match_required',
        'The settings revision is missing',
        'Send "If-Match" with the ETag of the last read.',
      );
    CONFIG(document as Json, '$');
    const doc = document as JsonObject;
    if (doc.version === undefined) throw problems.invalid('"$.version" is required.');
    const model = (doc.agent as JsonObject | undefined)?.model;
    if (typeof model === 'string' && !MODELS.some((candidate) => candidate.id === model)) {
      throw new Problem(422, 'model.unknown', 'This model is not available', `Unknown model "${model}".`);
    }
    const stored = load(app, agent);
    if (ifMatch !== etag(stored)) {
      throw new Problem(
        409,
        'config.version_conflict',
        'Your settings changed elsewhere',
        'Read the settings again and reapply the change.',
      );
    }
    const next = { document: doc, revision: stored.revision + 1 };
    save(app, agent, next);
    return { json: next.document, headers: { ETag: etag(next) } };
  });
}
