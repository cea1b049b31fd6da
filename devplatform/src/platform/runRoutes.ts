import type { App } from '../app.ts';
import { Fields, queryInt, readObject } from '../http/body.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newRequestId } from '../ids.ts';
import { requireUser } from './guard.ts';
import { rememberAllow } from './permissions.ts';
import { activityRunWire, approvalWire, stepWire, type ApprovalRow, type RunRow, type StepRow } from './records.ts';
import { requireAgent, requireChat } from './store.ts';

/** Approvals and their resolution, the activity of runs, and stopping helpers. */
export function runRoutes(app: App, router: Router): void {
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };

  router.get('/v1/agents/approvals', (ctx) => {
    const user = agentUser(ctx);
    const query = ctx.url.searchParams;
    const limit = queryInt(query, 'limit', 50, 1, 200);
    const offset = queryInt(query, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const chatId = query.get('chat_id');
    // Without a chat the list holds what waits for a decision; for one chat it holds every approval of it.
    const [where, args] =
      chatId === null
        ? ["user_id = ? AND status = 'pending' AND expires_at > ?", [user.id, new Date().toISOString()]]
        : [
            'user_id = ? AND (chat_id = ? OR delivery_chat_id = ?)',
            [user.id, requireChat(app.db, user.id, chatId).chat_id, chatId],
          ];
    const total = (app.db.prepare(`SELECT COUNT(*) AS n FROM approvals WHERE ${where}`).get(...args) as { n: number })
      .n;
    const rows = app.db
      .prepare(`SELECT * FROM approvals WHERE ${where} ORDER BY created_at, id LIMIT ? OFFSET ?`)
      .all(...args, limit, offset) as ApprovalRow[];
    return { json: { items: rows.map(approvalWire), limit, offset, total } };
  });

  router.post('/v1/agents/approvals/{id}/resolve', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const decision = fields.string('decision');
    if (decision !== 'approve' && decision !== 'deny')
      throw problems.invalid('"decision" must be "approve" or "deny".');
    const remember = fields.optionalBoolean('remember') ?? false;
    const row = app.runtime.approvals.find(ctx.params.id!);
    if (!row || row.user_id !== user.id) throw problems.notFound('approval.not_found', 'This approval does not exist');
    if (row.status === 'pending' && Date.parse(row.expires_at) <= Date.now())
      app.runtime.approvals.settle(row.id, 'expired', false);
    const settled = app.runtime.approvals.settle(row.id, decision === 'approve' ? 'approved' : 'denied', remember);
    if (!settled) {
      const current = app.runtime.approvals.find(row.id)!;
      throw new Problem(
        409,
        'approval.not_pending',
        'This request was already answered',
        `The approval is ${current.status}.`,
      );
    }
    const action = JSON.parse(settled.action) as { name: string; scope: Record<string, string>; can_remember: boolean };
    if (settled.status === 'approved' && remember && action.can_remember)
      rememberAllow(app.db, user.id, action.name, action.scope);
    return { json: approvalWire(settled) };
  });

  router.get('/v1/agents/activity', (ctx) => {
    const user = agentUser(ctx);
    const query = ctx.url.searchParams;
    const state = query.get('state');
    if (state !== null && state !== 'in_progress' && state !== 'done')
      throw problems.invalid('"state" must be "in_progress" or "done".');
    const limit = queryInt(query, 'limit', 50, 1, 200);
    const offset = queryInt(query, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const filter =
      state === null ? '' : state === 'in_progress' ? " AND status = 'running'" : " AND status <> 'running'";
    const total = (
      app.db.prepare(`SELECT COUNT(*) AS n FROM runs WHERE user_id = ?${filter}`).get(user.id) as { n: number }
    ).n;
    const rows = app.db
      .prepare(`SELECT * FROM runs WHERE user_id = ?${filter} ORDER BY started_at DESC, run_id LIMIT ? OFFSET ?`)
      .all(user.id, limit, offset) as RunRow[];
    const count = app.db.prepare('SELECT COUNT(*) AS n FROM steps WHERE run_id = ?');
    return {
      json: {
        items: rows.map((row) => activityRunWire(row, (count.get(row.run_id) as { n: number }).n)),
        limit,
        offset,
        total,
      },
    };
  });

  router.get('/v1/agents/activity/{run_id}', (ctx) => {
    const user = agentUser(ctx);
    const row = app.db
      .prepare('SELECT * FROM runs WHERE run_id = ? AND user_id = ?')
      .get(ctx.params.run_id!, user.id) as RunRow | undefined;
    if (!row) throw problems.notFound('run.not_found', 'This run does not exist');
    const steps = app.db.prepare('SELECT * FROM steps WHERE run_id = ? ORDER BY seq').all(row.run_id) as StepRow[];
    return { json: { ...activityRunWire(row, steps.length), steps: steps.map(stepWire) } };
  });

  router.post('/v1/agents/helpers/{helper_id}/stop', (ctx) => {
    const user = agentUser(ctx);
    const run = app.db
      .prepare("SELECT * FROM runs WHERE helper_id = ? AND user_id = ? AND source = 'job'")
      .get(ctx.params.helper_id!, user.id) as RunRow | undefined;
    if (!run) throw problems.notFound('helper.not_found', 'This helper does not exist');
    if (run.status !== 'running' || !app.runtime.stopHelper(run.helper_id!)) {
      throw problems.conflict('helper.finished', 'This helper has already finished');
    }
    return { status: 202, json: { helper_id: run.helper_id, request_id: newRequestId() } };
  });
}
