import type { App } from '../app.ts';
import { Fields, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { now } from '../ids.ts';
import { requireUser } from './guard.ts';
import { agentState } from './agentRoutes.ts';
import { account, deleteAgentData, findAgent, type AccountRow, type AgentRow } from './store.ts';

function deletionWire(row: AccountRow) {
  return {
    status: row.deletion_status,
    requested_at: row.deletion_requested_at,
    completed_at: row.deletion_completed_at,
    error_code: null,
  };
}

/**
 * The account row, with a due deletion carried out first: a deletion settles a moment after it was requested,
 * as the hosted service does it in the background.
 */
function settledAccount(app: App, userId: string): AccountRow {
  const row = account(app.db, userId);
  const due =
    row.deletion_requested_at !== null && Date.parse(row.deletion_requested_at) + app.options.deletionMs <= Date.now();
  if (row.deletion_status !== 'deleting' || !due) return row;
  deleteAgentData(app.db, userId);
  app.db
    .prepare("UPDATE accounts SET deletion_status = 'deleted', deletion_completed_at = ? WHERE user_id = ?")
    .run(now(), userId);
  return account(app.db, userId);
}

/**
 * The account's status as the desktop's gates read it: the deletion while one is under way or done, else the
 * agent's state ("provisioning", "running"), else "none" when the user has no agent yet.
 */
function accountStatus(app: App, row: AccountRow, agent: AgentRow | undefined): string {
  if (row.deletion_status !== 'none') return row.deletion_status;
  return agent ? agentState(app, agent) : 'none';
}

/** The signed-in user's account record, consents and account deletion. */
export function accountRoutes(app: App, router: Router): void {
  router.get('/v1/me', (ctx) => {
    const user = requireUser(app, ctx);
    const row = settledAccount(app, user.id);
    const agent = findAgent(app.db, user.id);
    return {
      json: {
        customer_id: agent?.customer_id ?? null,
        dashboard_url: `${app.origin()}/`,
        group: 'default',
        status: accountStatus(app, row, agent),
      },
    };
  });

  router.get('/v1/analytics/consent', (ctx) => {
    const row = account(app.db, requireUser(app, ctx).id);
    return { json: { enabled: row.analytics_enabled === null ? null : row.analytics_enabled === 1 } };
  });

  router.put('/v1/analytics/consent', async (ctx) => {
    const user = requireUser(app, ctx);
    const enabled = new Fields(await readObject(ctx.req)).nullableBoolean('enabled');
    if (enabled === undefined) throw problems.invalid('"enabled" is required.');
    account(app.db, user.id);
    app.db
      .prepare('UPDATE accounts SET analytics_enabled = ? WHERE user_id = ?')
      .run(enabled === null ? null : enabled ? 1 : 0, user.id);
    return { json: { enabled } };
  });

  router.get('/v1/account/ai-consent', (ctx) => {
    const row = account(app.db, requireUser(app, ctx).id);
    return { json: { granted_at: row.ai_consent_at } };
  });

  router.put('/v1/account/ai-consent', async (ctx) => {
    const user = requireUser(app, ctx);
    const granted = new Fields(await readObject(ctx.req)).boolean('granted');
    const row = account(app.db, user.id);
    const grantedAt = granted ? (row.ai_consent_at ?? now()) : null;
    app.db.prepare('UPDATE accounts SET ai_consent_at = ? WHERE user_id = ?').run(grantedAt, user.id);
    return { json: { granted_at: grantedAt } };
  });

  router.get('/v1/account/deletion', (ctx) => ({ json: deletionWire(settledAccount(app, requireUser(app, ctx).id)) }));

  router.delete('/v1/account', async (ctx) => {
    const user = requireUser(app, ctx);
    const fields = new Fields(await readObject(ctx.req));
    if (fields.string('confirmation') !== 'DELETE') throw problems.invalid('"confirmation" must be "DELETE".');
    const row = settledAccount(app, user.id);
    if (row.deletion_status === 'deleting') {
      throw problems.conflict('account.deletion_in_progress', 'The account is already being deleted');
    }
    if (row.deletion_status === 'deleted') return { status: 202, json: deletionWire(row) };
    app.db
      .prepare("UPDATE accounts SET deletion_status = 'deleting', deletion_requested_at = ? WHERE user_id = ?")
      .run(now(), user.id);
    return { status: 202, json: deletionWire(account(app.db, user.id)) };
  });
}
