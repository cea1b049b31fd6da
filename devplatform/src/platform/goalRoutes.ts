import type { App } from '../app.ts';
import type { Db } from '../db/database.ts';
import { Fields, queryInt, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { requireAgent } from './store.ts';

export interface Goal {
  chat_id: string | null;
  id: string;
  title: string;
  detail: string | null;
  plan: string | null;
  category: string | null;
  status: 'active' | 'done';
  created_at: string;
  updated_at: string;
  completed_at: string | null;
}

export const goals = (db: Db) => new Documents<Goal>(db, 'goal');

export const GOAL_CATEGORIES = ['health', 'money', 'learning', 'relationships', 'work', 'home', 'travel', 'other'];

export function addGoal(db: Db, userId: string, chatId: string | null, title: string, category: string | null): Goal {
  const at = now();
  const goal: Goal = {
    chat_id: chatId,
    id: newId('goal'),
    title: title.slice(0, 120),
    detail: null,
    plan: '- Decide the first step\n- Check in next week',
    category,
    status: 'active',
    created_at: at,
    updated_at: at,
    completed_at: null,
  };
  return goals(db).put(userId, goal.id, goal);
}

const SUGGESTIONS = [
  {
    id: 'sug_walk',
    category: 'health',
    title: 'Walk 8,000 steps a day',
    detail: 'You mentioned wanting to move more.',
  },
  { id: 'sug_budget', category: 'money', title: 'Set a monthly budget', detail: null },
];

/** Goals the agent keeps for the user, and suggestions for new ones. */
export function goalRoutes(app: App, router: Router): void {
  const store = goals(app.db);
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const requireGoal = (userId: string, id: string) => {
    const goal = store.get(userId, id);
    if (!goal) throw problems.notFound('goal.not_found', 'This goal does not exist');
    return goal;
  };

  router.get('/v1/agents/goals', (ctx) => {
    const user = agentUser(ctx);
    const limit = queryInt(ctx.url.searchParams, 'limit', 100, 1, 200);
    const offset = queryInt(ctx.url.searchParams, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const all = store.list(user.id);
    return { json: { items: all.slice(offset, offset + limit), limit, offset, total: all.length } };
  });

  router.get('/v1/agents/goals/suggestions', (ctx) => {
    agentUser(ctx);
    return { json: { items: SUGGESTIONS, limit: SUGGESTIONS.length, offset: 0, total: SUGGESTIONS.length } };
  });

  router.patch('/v1/agents/goals/{id}', async (ctx) => {
    const user = agentUser(ctx);
    const goal = requireGoal(user.id, ctx.params.id!);
    const fields = new Fields(await readObject(ctx.req));
    const status = fields.optionalString('status');
    if (status !== undefined && status !== 'active' && status !== 'done')
      throw problems.invalid('"status" must be "active" or "done".');
    const title = fields.optionalString('title', { min: 1, max: 120, trim: true });
    const plan = fields.optionalString('plan', { min: 1, max: 2000, trim: true });
    const at = now();
    const next: Goal = {
      ...goal,
      title: title ?? goal.title,
      plan: plan ?? goal.plan,
      status: (status as Goal['status'] | undefined) ?? goal.status,
      updated_at: at,
      completed_at: status === 'done' ? (goal.completed_at ?? at) : status === 'active' ? null : goal.completed_at,
    };
    return { json: store.put(user.id, goal.id, next) };
  });

  router.delete('/v1/agents/goals/{id}', (ctx) => {
    const user = agentUser(ctx);
    requireGoal(user.id, ctx.params.id!);
    store.delete(user.id, ctx.params.id!);
    return { status: 204 };
  });
}
