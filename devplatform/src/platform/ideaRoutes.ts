import type { App } from '../app.ts';
import type { Db } from '../db/database.ts';
import { Fields, readObject } from '../http/body.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { isoAfter, newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { createChat, requireAgent } from './store.ts';

export interface Idea {
  id: string;
  emoji: string;
  category: string | null;
  title: string;
  detail: string;
  sources: { kind: 'goal' | 'chat' | 'app' | 'memory'; label: string; ref: string | null }[];
  status: 'new' | 'started' | 'done' | 'snoozed';
  created_at: string;
  seen_at: string | null;
  snoozed_until: string | null;
  started_at: string | null;
  started_request_id: string | null;
  started_chat_id: string | null;
  finished_at: string | null;
  dismissed?: boolean;
}

export const ideas = (db: Db) => new Documents<Idea>(db, 'idea');

/** How long after a refresh a new one is refused. */
export const REFRESH_INTERVAL_MS = 5 * 60 * 1000;

const TEMPLATES = [
  {
    emoji: '📬',
    category: 'work',
    title: 'Sort your inbox every morning',
    detail: 'I can file newsletters and flag what needs an answer.',
  },
  {
    emoji: '🧾',
    category: 'money',
    title: 'Track this month’s subscriptions',
    detail: 'I can list recurring charges and what they cost.',
  },
  {
    emoji: '🏃',
    category: 'health',
    title: 'Plan three short runs this week',
    detail: 'I can fit them into your calendar.',
  },
];

/** Adds the scripted set of ideas (used by the agent's "suggest_ideas" and by a refresh). */
export function suggestIdeas(db: Db, userId: string): Idea[] {
  return TEMPLATES.map((template) => {
    const idea: Idea = {
      ...template,
      id: newId('idea'),
      sources: [{ kind: 'memory', label: 'Your preferences', ref: null }],
      status: 'new',
      created_at: now(),
      seen_at: null,
      snoozed_until: null,
      started_at: null,
      started_request_id: null,
      started_chat_id: null,
      finished_at: null,
    };
    return ideas(db).put(userId, idea.id, idea);
  });
}

function wire(idea: Idea) {
  const { dismissed: _dismissed, ...rest } = idea;
  return rest;
}

/** The agent's ideas: the view, starting one, snoozing, dismissing, restoring, seen marking and refreshing. */
export function ideaRoutes(app: App, router: Router): void {
  const store = ideas(app.db);
  const refreshes = new Documents<{ requested_at: string }>(app.db, 'idea-refresh');
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const requireIdea = (userId: string, id: string) => {
    const idea = store.get(userId, id);
    if (!idea) throw problems.notFound('idea.not_found', 'This idea does not exist');
    return idea;
  };
  const update = (userId: string, idea: Idea, change: Partial<Idea>) =>
    store.put(userId, idea.id, { ...idea, ...change });

  router.get('/v1/agents/ideas', (ctx) => {
    const user = agentUser(ctx);
    const all = store.list(user.id).filter((idea) => !idea.dismissed);
    const nowMs = Date.now();
    const open = all.filter(
      (idea) => idea.status === 'new' || (idea.status === 'snoozed' && Date.parse(idea.snoozed_until ?? '') <= nowMs),
    );
    return {
      json: {
        items: open.map(wire),
        in_progress: all.filter((idea) => idea.status === 'started').map(wire),
        done: all.filter((idea) => idea.status === 'done').map(wire),
        refreshed_at: refreshes.get(user.id, user.id)?.requested_at ?? null,
        refreshing: false,
        new_count: open.filter((idea) => idea.seen_at === null).length,
      },
    };
  });

  router.post('/v1/agents/ideas/{id}/start', (ctx) => {
    const user = agentUser(ctx);
    const idea = requireIdea(user.id, ctx.params.id!);
    if (idea.status === 'started' || idea.status === 'done')
      throw problems.conflict('idea.already_started', 'This idea was already started');
    const chat = createChat(app.db, user.id, 'side', idea.title.slice(0, 80));
    const { request } = app.runtime.accept(chat, `Let's do this: ${idea.title}`, [], null);
    const started = update(user.id, idea, {
      status: 'started',
      started_at: now(),
      started_request_id: request.request_id,
      started_chat_id: chat.chat_id,
    });
    return { json: { idea: wire(started), request_id: request.request_id } };
  });

  router.post('/v1/agents/ideas/{id}/snooze', async (ctx) => {
    const user = agentUser(ctx);
    const idea = requireIdea(user.id, ctx.params.id!);
    const days = new Fields(await readObject(ctx.req)).raw('days');
    if (typeof days !== 'number' || !Number.isInteger(days) || days < 1 || days > 30)
      throw problems.invalid('"days" must be an integer from 1 to 30.');
    update(user.id, idea, { status: 'snoozed', snoozed_until: isoAfter(days * 86_400_000) });
    return { status: 204 };
  });

  router.post('/v1/agents/ideas/{id}/dismiss', (ctx) => {
    const user = agentUser(ctx);
    update(user.id, requireIdea(user.id, ctx.params.id!), { dismissed: true });
    return { status: 204 };
  });

  router.post('/v1/agents/ideas/{id}/restore', (ctx) => {
    const user = agentUser(ctx);
    update(user.id, requireIdea(user.id, ctx.params.id!), { dismissed: false, status: 'new', snoozed_until: null });
    return { status: 204 };
  });

  router.post('/v1/agents/ideas/seen', (ctx) => {
    const user = agentUser(ctx);
    for (const idea of store.list(user.id)) if (idea.seen_at === null) update(user.id, idea, { seen_at: now() });
    return { status: 204 };
  });

  router.post('/v1/agents/ideas/refresh', (ctx) => {
    const user = agentUser(ctx);
    const last = refreshes.get(user.id, user.id);
    if (last && Date.parse(last.requested_at) + REFRESH_INTERVAL_MS > Date.now()) {
      throw new Problem(429, 'ideas.refresh_too_soon', 'Ideas were refreshed recently', 'Try again in a few minutes.');
    }
    const requestedAt = now();
    refreshes.put(user.id, user.id, { requested_at: requestedAt });
    suggestIdeas(app.db, user.id);
    return { status: 202, json: { requested_at: requestedAt } };
  });
}
