import type { App } from '../app.ts';
import { Fields, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { requireAgent } from './store.ts';

interface SavedSignIn {
  id: string;
  site: string;
  username: string;
  has_code: boolean;
  last_used_at: string | null;
  created_at: string;
  updated_at: string;
}

/** The agent's remote browser (a local placeholder page) and the sign-ins saved for it. */
export function browserRoutes(app: App, router: Router): void {
  const live = new Documents<{ page_id: string }>(app.db, 'browser-live');
  const signIns = new Documents<SavedSignIn>(app.db, 'browser-sign-in');
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const liveUrl = (pageId: string) => `${app.origin()}/browser/live?page=${encodeURIComponent(pageId)}`;

  router.get('/v1/agents/browser/live', (ctx) => {
    const user = agentUser(ctx);
    const session = live.get(user.id, user.id);
    return { json: { url: session ? liveUrl(session.page_id) : null, page_id: session?.page_id ?? null } };
  });

  router.post('/v1/agents/browser/live', (ctx) => {
    const user = agentUser(ctx);
    const session = live.get(user.id, user.id) ?? live.put(user.id, user.id, { page_id: newId('page') });
    return { json: { url: liveUrl(session.page_id), page_id: session.page_id } };
  });

  router.post('/v1/agents/browser/keyboard', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const pageId = fields.string('page_id', { min: 1 });
    const text = fields.optionalString('text', { max: 4000 });
    const key = fields.optionalString('key', { min: 1, max: 32 });
    if ((text === undefined) === (key === undefined)) throw problems.invalid('Give exactly one of "text" and "key".');
    if (live.get(user.id, user.id)?.page_id !== pageId)
      throw problems.notFound('browser.page_not_found', 'This browser page is not open');
    return { status: 204 };
  });

  router.get('/browser/live', () => ({
    body: '<!doctype html><meta charset="utf-8"><title>Agent browser</title><p>The development agent has no real browser. This page stands in for it.</p>',
    headers: { 'Content-Type': 'text/html; charset=utf-8' },
  }));

  router.get('/v1/agents/browser/sign-ins', (ctx) => ({
    json: { available: true, items: signIns.list(agentUser(ctx).id) },
  }));

  router.post('/v1/agents/browser/sign-ins', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const at = now();
    const saved: SavedSignIn = {
      id: newId('login'),
      site: fields.string('site', { min: 1, max: 255, trim: true }),
      username: fields.string('username', { min: 1, max: 255 }),
      has_code: (fields.optionalString('code_seed', { max: 256 }) ?? '') !== '',
      last_used_at: null,
      created_at: at,
      updated_at: at,
    };
    // The password itself is accepted but never stored or returned by this stand-in.
    fields.string('password', { min: 1, max: 1024 });
    return { status: 201, json: signIns.put(user.id, saved.id, saved) };
  });

  router.patch('/v1/agents/browser/sign-ins/{id}', async (ctx) => {
    const user = agentUser(ctx);
    const saved = signIns.get(user.id, ctx.params.id!);
    if (!saved) throw problems.notFound('sign_in.not_found', 'This saved sign-in does not exist');
    const fields = new Fields(await readObject(ctx.req));
    fields.optionalString('password', { min: 1, max: 1024 });
    const code = fields.optionalString('code_seed', { min: 1, max: 256 });
    const removeCode = fields.optionalBoolean('remove_code') === true;
    const next: SavedSignIn = {
      ...saved,
      username: fields.optionalString('username', { min: 1, max: 255 }) ?? saved.username,
      has_code: code !== undefined || (saved.has_code && !removeCode),
      updated_at: now(),
    };
    return { json: signIns.put(user.id, saved.id, next) };
  });

  router.delete('/v1/agents/browser/sign-ins/{id}', (ctx) => {
    const user = agentUser(ctx);
    if (!signIns.delete(user.id, ctx.params.id!))
      throw problems.notFound('sign_in.not_found', 'This saved sign-in does not exist');
    return { status: 204 };
  });
}
