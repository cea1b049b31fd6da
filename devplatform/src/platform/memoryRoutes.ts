import type { App } from '../app.ts';
import type { Db } from '../db/database.ts';
import { Fields, isObject, queryBool, queryInt, readObject } from '../http/body.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { requireAgent } from './store.ts';

export const MEMORY_KINDS = ['you', 'topic', 'area', 'person', 'project'] as const;

export interface Memory {
  id: string;
  kind: (typeof MEMORY_KINDS)[number];
  title: string;
  summary: string;
  details: string;
  project_id: string | null;
  version: number;
  origin: 'user' | 'agent' | 'passive';
  user_edited: boolean;
  sources: { message_id: string; chat_id: string | null }[];
  created_at: string;
  updated_at: string;
}

export const memories = (db: Db) => new Documents<Memory>(db, 'memory');

export function addMemory(
  db: Db,
  userId: string,
  value: Pick<Memory, 'kind' | 'title' | 'summary' | 'details' | 'origin'> & Partial<Memory>,
): Memory {
  const at = now();
  const memory: Memory = {
    project_id: null,
    user_edited: false,
    sources: [],
    ...value,
    id: newId('mem'),
    version: 1,
    created_at: at,
    updated_at: at,
  };
  return memories(db).put(userId, memory.id, memory);
}

function memoriesEnabled(app: App, userId: string): boolean {
  const row = app.db.prepare('SELECT value FROM settings WHERE key = ?').get(`config:${userId}`) as
    { value: string } | undefined;
  if (!row) return true;
  const memory = (JSON.parse(row.value) as { document: { memory?: { enabled?: unknown } } }).document.memory;
  return memory?.enabled !== false;
}

/** Memories: listing, reading, creating, deleting with a version check, and edits the agent carries out. */
export function memoryRoutes(app: App, router: Router): void {
  const store = memories(app.db);
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const requireMemory = (userId: string, id: string) => {
    const memory = store.get(userId, id);
    if (!memory) throw problems.notFound('memory.not_found', 'This memory does not exist');
    return memory;
  };

  router.get('/v1/agents/memories', (ctx) => {
    const user = agentUser(ctx);
    const query = ctx.url.searchParams;
    const kind = query.get('kind');
    if (kind !== null && !(MEMORY_KINDS as readonly string[]).includes(kind))
      throw problems.invalid(`"kind" must be one of ${MEMORY_KINDS.join(', ')}.`);
    const projectId = query.get('project_id');
    const rootsOnly = queryBool(query, 'roots_only') ?? false;
    const q = (query.get('q') ?? '').trim().toLowerCase();
    if (q.length > 200) throw problems.invalid('"q" may have at most 200 characters.');
    const limit = queryInt(query, 'limit', 50, 1, 200);
    const offset = queryInt(query, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const matching = store
      .list(user.id)
      .reverse()
      .filter(
        (memory) =>
          (kind === null || memory.kind === kind) &&
          (projectId === null || memory.project_id === projectId) &&
          (!rootsOnly || memory.project_id === null) &&
          (q === '' || `${memory.title}\n${memory.summary}\n${memory.details}`.toLowerCase().includes(q)),
      );
    return { json: { items: matching.slice(offset, offset + limit), limit, offset, total: matching.length } };
  });

  router.get('/v1/agents/memories/{id}', (ctx) => ({ json: requireMemory(agentUser(ctx).id, ctx.params.id!) }));

  router.post('/v1/agents/memories', async (ctx) => {
    const user = agentUser(ctx);
    const body = await readObject(ctx.req);
    const fields = new Fields(body);
    const kind = fields.string('kind');
    if (!(MEMORY_KINDS as readonly string[]).includes(kind))
      throw problems.invalid(`"kind" must be one of ${MEMORY_KINDS.join(', ')}.`);
    const projectId = fields.nullableString('project_id', { min: 1 }) ?? null;
    if (projectId !== null) requireMemory(user.id, projectId);
    const sources = Array.isArray(body.sources) ? body.sources.slice(0, 32) : [];
    const memory = addMemory(app.db, user.id, {
      kind: kind as Memory['kind'],
      title: fields.string('title', { min: 1, max: 160 }),
      summary: fields.optionalString('summary', { max: 600 }) ?? '',
      details: fields.optionalString('details', { max: 12000 }) ?? '',
      project_id: projectId,
      origin: 'user',
      sources: sources.map((source, index) => {
        if (!isObject(source)) throw problems.invalid(`"sources[${index}]" must be an object.`);
        const item = new Fields(source, `sources[${index}]`);
        return {
          message_id: item.string('message_id', { min: 1 }),
          chat_id: item.nullableString('chat_id', { min: 1 }) ?? null,
        };
      }),
    });
    return { status: 201, json: memory };
  });

  router.delete('/v1/agents/memories/{id}', (ctx) => {
    const user = agentUser(ctx);
    const memory = requireMemory(user.id, ctx.params.id!);
    const version = queryInt(ctx.url.searchParams, 'version', memory.version, 1, Number.MAX_SAFE_INTEGER);
    if (version !== memory.version) {
      throw new Problem(
        409,
        'memory.version_conflict',
        'This memory changed since you opened it',
        `It is now at version ${memory.version}.`,
      );
    }
    store.delete(user.id, memory.id);
    return { status: 204 };
  });

  router.post('/v1/agents/memories/edits', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const editId = fields.string('edit_id', { min: 1, max: 128 });
    const text = fields.string('text', { min: 1, max: 4000, trim: true });
    const memoryId = fields.nullableString('memory_id', { min: 1 }) ?? null;
    const target = memoryId === null ? null : requireMemory(user.id, memoryId);
    if (!memoriesEnabled(app, user.id)) throw problems.conflict('memory.disabled', 'Saved memories are turned off');
    const emit = (activity: string | null, finished: boolean, changed: boolean, summary: string | null) =>
      app.bus.publish(user.id, { type: 'memory_edit', edit_id: editId, activity, finished, changed, summary });
    // The edit runs after the answer, reporting its progress on the event stream.
    setTimeout(() => {
      try {
        emit(target ? `Reading ${target.title}` : 'Reading your memories', false, false, null);
        const forget = /\b(forget|remove|delete)\b/i.test(text);
        if (target && forget) {
          store.delete(user.id, target.id);
          emit(null, true, true, `Forgot “${target.title}”.`);
        } else if (target) {
          store.put(user.id, target.id, {
            ...target,
            details: target.details ? `${target.details}\n${text}` : text,
            version: target.version + 1,
            user_edited: true,
            updated_at: now(),
          });
          emit(null, true, true, `Updated “${target.title}”.`);
        } else if (forget) {
          emit(null, true, false, 'Nothing matched what you asked me to forget.');
        } else {
          const memory = addMemory(app.db, user.id, {
            kind: 'topic',
            title: text.slice(0, 160),
            summary: text.slice(0, 600),
            details: text,
            origin: 'user',
            user_edited: true,
          });
          emit(null, true, true, `Remembered “${memory.title}”.`);
        }
      } catch {
        // The data file closed during a shutdown; the edit is simply not finished.
      }
    }, app.options.stepMs * 5).unref();
    return { status: 202, json: { edit_id: editId } };
  });
}
