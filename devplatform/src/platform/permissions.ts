import type { App } from '../app.ts';
import type { Db } from '../db/database.ts';
import { Fields, isObject, readObject, type JsonObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { requireAgent } from './store.ts';

export interface Scope {
  hostname?: string;
  recipient?: string;
  account?: string;
}

export interface PermissionRule {
  id: string;
  action: string;
  effect: 'allow' | 'ask' | 'deny';
  scope: Scope;
}

export const PERMISSION_DEFAULTS = {
  effect: 'ask',
  allow_actions: ['builtin:web_search', 'builtin:memory_search'],
  allow_categories: ['read'],
  categories: {
    'composio:GMAIL_SEND_EMAIL': 'send',
    'builtin:web_fetch': 'read',
    'builtin:web_search': 'read',
    'builtin:memory_search': 'read',
    'builtin:write_file': 'write',
    'builtin:run_command': 'write',
  } as Record<string, string>,
};

const rules = (db: Db) => new Documents<PermissionRule>(db, 'permission-rule');

function readScope(value: unknown): Scope {
  if (value === undefined || value === null) return {};
  if (!isObject(value)) throw problems.invalid('"scope" must be an object.');
  const fields = new Fields(value as JsonObject, 'scope');
  const scope: Scope = {};
  for (const key of ['hostname', 'recipient', 'account'] as const) {
    const member = fields.nullableString(key, { min: 1, max: 320 });
    if (member) scope[key] = member;
  }
  return scope;
}

function readRule(value: unknown, prefix: string): Omit<PermissionRule, 'id'> & { id?: string } {
  if (!isObject(value)) throw problems.invalid(`"${prefix}" must be an object.`);
  const fields = new Fields(value, prefix);
  const effect = fields.string('effect');
  if (effect !== 'allow' && effect !== 'ask' && effect !== 'deny')
    throw problems.invalid(`"${prefix}.effect" must be allow, ask or deny.`);
  return {
    id: fields.optionalString('id', { min: 1 }),
    action: fields.string('action', { min: 1, max: 256 }),
    effect,
    scope: readScope(value.scope),
  };
}

function normalRecipient(value: string): string {
  const at = value.lastIndexOf('@');
  return at < 0 ? value : `${value.slice(0, at)}@${value.slice(at + 1).toLowerCase()}`;
}

function normalHost(value: string): string {
  try {
    return new URL(`https://${value}`).hostname.replace(/\.$/, '');
  } catch {
    return value;
  }
}

/**
 * The effect that applies to an action with a scope: a matching scoped rule first, then the action's unscoped rule,
 * then the defaults by action and category.
 */
export function effectFor(
  db: Db,
  userId: string,
  action: string,
  category: string,
  scope: Scope,
): 'allow' | 'ask' | 'deny' {
  const own = rules(db)
    .list(userId)
    .filter((rule) => rule.action === action);
  const matches = (rule: PermissionRule) =>
    (rule.scope.hostname === undefined ||
      (scope.hostname !== undefined && normalHost(rule.scope.hostname) === normalHost(scope.hostname))) &&
    (rule.scope.recipient === undefined ||
      (scope.recipient !== undefined && normalRecipient(rule.scope.recipient) === normalRecipient(scope.recipient))) &&
    (rule.scope.account === undefined || rule.scope.account === scope.account);
  const scoped = own.find((rule) => Object.keys(rule.scope).length > 0 && matches(rule));
  if (scoped) return scoped.effect;
  const unscoped = own.find((rule) => Object.keys(rule.scope).length === 0);
  if (unscoped) return unscoped.effect;
  if (PERMISSION_DEFAULTS.allow_actions.includes(action) || PERMISSION_DEFAULTS.allow_categories.includes(category))
    return 'allow';
  return 'ask';
}

/** Saves the standing "allow" rule that an approval with "remember" asks for. */
export function rememberAllow(db: Db, userId: string, action: string, scope: Scope): void {
  const id = newId('perm');
  rules(db).put(userId, id, { id, action, effect: 'allow', scope });
}

/** The user's permission rules and the defaults that apply without them. */
export function permissionRoutes(app: App, router: Router): void {
  const store = rules(app.db);
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const settings = (userId: string) => ({ rules: store.list(userId), defaults: PERMISSION_DEFAULTS });
  const requireRule = (userId: string, id: string) => {
    const rule = store.get(userId, id);
    if (!rule) throw problems.notFound('permission.not_found', 'This permission rule does not exist');
    return rule;
  };

  router.get('/v1/agents/permissions', (ctx) => ({ json: settings(agentUser(ctx).id) }));

  router.post('/v1/agents/permissions', async (ctx) => {
    const user = agentUser(ctx);
    const input = readRule(await readObject(ctx.req), 'rule');
    const rule: PermissionRule = { id: newId('perm'), action: input.action, effect: input.effect, scope: input.scope };
    return { status: 201, json: store.put(user.id, rule.id, rule) };
  });

  router.patch('/v1/agents/permissions/{id}', async (ctx) => {
    const user = agentUser(ctx);
    const rule = requireRule(user.id, ctx.params.id!);
    const body = await readObject(ctx.req);
    const merged = readRule(
      { action: rule.action, effect: rule.effect, scope: rule.scope as JsonObject, ...body },
      'rule',
    );
    return {
      json: store.put(user.id, rule.id, {
        id: rule.id,
        action: merged.action,
        effect: merged.effect,
        scope: merged.scope,
      }),
    };
  });

  router.delete('/v1/agents/permissions/{id}', (ctx) => {
    const user = agentUser(ctx);
    requireRule(user.id, ctx.params.id!);
    store.delete(user.id, ctx.params.id!);
    return { status: 204 };
  });

  router.post('/v1/agents/permissions/batch', async (ctx) => {
    const user = agentUser(ctx);
    const changes = (await readObject(ctx.req)).rules;
    if (!Array.isArray(changes) || changes.length < 1 || changes.length > 200)
      throw problems.invalid('"rules" must hold 1 to 200 changes.');
    const parsed = changes.map((change, index) => readRule(change, `rules[${index}]`));
    for (const change of parsed) if (change.id !== undefined) requireRule(user.id, change.id);
    app.db.transaction(() => {
      for (const change of parsed) {
        const id = change.id ?? newId('perm');
        store.put(user.id, id, { id, action: change.action, effect: change.effect, scope: change.scope });
      }
    })();
    return { json: settings(user.id) };
  });
}
