import type { App } from '../app.ts';
import { Fields, queryInt, readObject } from '../http/body.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { now } from '../ids.ts';
import { libraryKind } from './fileRoutes.ts';
import { GeneratedApps, type GeneratedApp } from './generatedApps.ts';
import { requireUser } from './guard.ts';
import { attachmentWire, type AttachmentRow } from './records.ts';
import { requireAgent } from './store.ts';

/** Generated apps: one per tool lineage, with its saved app data (optimistic revisions) and version history. */
export function appRoutes(app: App, router: Router): void {
  const store = new GeneratedApps(app.db);
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const attachment = (userId: string, id: string): AttachmentRow => {
    const row = app.db.prepare('SELECT * FROM attachments WHERE id = ? AND user_id = ?').get(id, userId) as
      AttachmentRow | undefined;
    if (!row) throw problems.notFound('attachment.not_found', 'This file does not exist');
    return row;
  };
  const toolAttachment = (userId: string, id: string): AttachmentRow => {
    const row = attachment(userId, id);
    if (libraryKind(row.filename, row.media_type) !== 'tool')
      throw problems.invalid('This file is not an interactive tool.');
    return row;
  };
  const requireApp = (userId: string, id: string) => {
    const found = store.get(userId, id);
    if (!found) throw problems.notFound('app.not_found', 'This app does not exist');
    return found;
  };
  const wire = (userId: string, generated: GeneratedApp) => ({
    id: generated.id,
    attachment_id: generated.attachment_id,
    current_attachment_id: generated.current_attachment_id,
    current_attachment: attachmentWire(attachment(userId, generated.current_attachment_id)),
    title: generated.title,
  });
  const resolve = (userId: string, attachmentId: string, keep: boolean) => {
    const row = toolAttachment(userId, attachmentId);
    const existing = store.byAttachment(userId, attachmentId);
    if (existing) return keep && !existing.kept ? store.put(userId, { ...existing, kept: true }) : existing;
    return store.create(userId, row, keep);
  };
  const expectCurrent = (generated: GeneratedApp, expected: string) => {
    if (generated.current_attachment_id !== expected) {
      throw new Problem(
        409,
        'app.version_conflict',
        'The current version changed',
        'Reload the app before changing its version.',
      );
    }
  };

  router.post('/v1/agents/apps', async (ctx) => {
    const user = agentUser(ctx);
    const attachmentId = new Fields(await readObject(ctx.req)).string('attachment_id', { min: 1 });
    return { json: wire(user.id, resolve(user.id, attachmentId, false)) };
  });

  router.post('/v1/agents/apps/keep', async (ctx) => {
    const user = agentUser(ctx);
    const attachmentId = new Fields(await readObject(ctx.req)).string('attachment_id', { min: 1 });
    return { json: wire(user.id, resolve(user.id, attachmentId, true)) };
  });

  router.get('/v1/agents/apps/attachments/{attachment_id}', (ctx) => {
    const user = agentUser(ctx);
    const found = store.byAttachment(user.id, ctx.params.attachment_id!);
    if (!found) throw problems.notFound('app.not_found', 'No app was made from this file');
    return { json: wire(user.id, found) };
  });

  router.get('/v1/agents/apps/{app_id}/state', (ctx) => {
    const user = agentUser(ctx);
    const generated = requireApp(user.id, ctx.params.app_id!);
    return { json: { app_id: generated.id, ...generated.state } };
  });

  router.put('/v1/agents/apps/{app_id}/state', async (ctx) => {
    const user = agentUser(ctx);
    const generated = requireApp(user.id, ctx.params.app_id!);
    const body = await readObject(ctx.req);
    const fields = new Fields(body);
    const attachmentId = fields.string('attachment_id', { min: 1 });
    if (!('data' in body)) throw problems.invalid('"data" is required.');
    const revision = fields.raw('revision');
    if (typeof revision !== 'number' || !Number.isInteger(revision) || revision < 0)
      throw problems.invalid('"revision" must be an integer of 0 or more.');
    if (attachmentId !== generated.current_attachment_id) {
      throw new Problem(
        409,
        'app.source_conflict',
        'This is not the current version of the app',
        'Open the current app version to edit its saved data.',
      );
    }
    if (revision !== generated.state.revision) {
      throw new Problem(
        409,
        'app.state_conflict',
        'The app data changed elsewhere',
        `The saved revision is ${generated.state.revision}.`,
      );
    }
    const state = { data: body.data, revision: revision + 1, updated_at: now() };
    store.put(user.id, { ...generated, state });
    return { json: { app_id: generated.id, ...state } };
  });

  router.get('/v1/agents/apps/{app_id}/revisions', (ctx) => {
    const user = agentUser(ctx);
    const generated = requireApp(user.id, ctx.params.app_id!);
    const limit = queryInt(ctx.url.searchParams, 'limit', 25, 1, 100);
    const offset = queryInt(ctx.url.searchParams, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const newestFirst = [...generated.revisions].reverse();
    const items = newestFirst.slice(offset, offset + limit).map((revision) => ({
      attachment_id: revision.attachment_id,
      app_id: generated.id,
      created_at: revision.created_at,
      attachment: attachmentWire(attachment(user.id, revision.attachment_id)),
    }));
    return { json: { items, limit, offset, total: newestFirst.length } };
  });

  router.post('/v1/agents/apps/{app_id}/revisions', async (ctx) => {
    const user = agentUser(ctx);
    const generated = requireApp(user.id, ctx.params.app_id!);
    const fields = new Fields(await readObject(ctx.req));
    const row = toolAttachment(user.id, fields.string('attachment_id', { min: 1 }));
    expectCurrent(generated, fields.string('expected_current_attachment_id', { min: 1 }));
    const other = store.byAttachment(user.id, row.id);
    if (other && other.id !== generated.id)
      throw problems.conflict('app.attachment_taken', 'This file belongs to another app');
    return { json: wire(user.id, store.publish(user.id, generated, row.id)) };
  });

  router.post('/v1/agents/apps/{app_id}/restore', async (ctx) => {
    const user = agentUser(ctx);
    const generated = requireApp(user.id, ctx.params.app_id!);
    const fields = new Fields(await readObject(ctx.req));
    const attachmentId = fields.string('attachment_id', { min: 1 });
    expectCurrent(generated, fields.string('expected_current_attachment_id', { min: 1 }));
    if (!generated.revisions.some((revision) => revision.attachment_id === attachmentId)) {
      throw problems.notFound('app.revision_not_found', 'This version does not belong to the app');
    }
    return { json: wire(user.id, store.put(user.id, { ...generated, current_attachment_id: attachmentId })) };
  });
}
