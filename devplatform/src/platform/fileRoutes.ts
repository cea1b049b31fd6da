import type { App } from '../app.ts';
import { Fields, queryInt, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { requireUser } from './guard.ts';
import type { AttachmentRow } from './records.ts';
import { requireAgent } from './store.ts';

type FileRow = Omit<AttachmentRow, 'data'> & { chat_title: string | null; chat_kind: string | null };

const KINDS = ['tool', 'image', 'document', 'spreadsheet', 'presentation'] as const;

/** The library kind of a file, from its name and media type. */
export function libraryKind(filename: string, mediaType: string): (typeof KINDS)[number] | null {
  const name = filename.toLowerCase();
  const type = mediaType.toLowerCase();
  if (name.endsWith('.app.html') || name.endsWith('.ui.json')) return 'tool';
  if (type.startsWith('image/')) return 'image';
  if (/\.(csv|tsv|xlsx?|ods)$/.test(name) || type === 'text/csv') return 'spreadsheet';
  if (/\.(pptx?|odp|key)$/.test(name)) return 'presentation';
  if (/\.(pdf|docx?|odt|rtf|md|txt)$/.test(name) || type.startsWith('text/') || type === 'application/pdf')
    return 'document';
  return null;
}

export function agentFileWire(row: FileRow) {
  return {
    id: row.id,
    filename: row.filename,
    media_type: row.media_type,
    size: row.size,
    title: row.title,
    created_at: row.created_at,
    chat_id: row.chat_id,
    origin: row.origin,
    chat_title: row.chat_title,
    home: row.chat_kind === 'home',
  };
}

const SELECT_FILES = `SELECT a.id, a.user_id, a.chat_id, a.filename, a.media_type, a.size, a.title, a.origin, a.created_at,
  c.title AS chat_title, c.kind AS chat_kind FROM attachments a LEFT JOIN chats c ON c.chat_id = a.chat_id`;

export function userFiles(app: App, userId: string): FileRow[] {
  return app.db
    .prepare(`${SELECT_FILES} WHERE a.user_id = ? ORDER BY a.created_at DESC, a.id`)
    .all(userId) as FileRow[];
}

/** The file library: every file of the user and the agent, renaming, deleting and where a file is used. */
export function fileRoutes(app: App, router: Router): void {
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const requireFile = (userId: string, id: string): FileRow => {
    const row = app.db.prepare(`${SELECT_FILES} WHERE a.id = ? AND a.user_id = ?`).get(id, userId) as
      FileRow | undefined;
    if (!row) throw problems.notFound('attachment.not_found', 'This file does not exist');
    return row;
  };

  router.get('/v1/agents/files', (ctx) => {
    const user = agentUser(ctx);
    const query = ctx.url.searchParams;
    const limit = queryInt(query, 'limit', 50, 1, 100);
    const offset = queryInt(query, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const q = query.get('q')?.trim().toLowerCase() ?? '';
    if (q.length > 200) throw problems.invalid('"q" may have at most 200 characters.');
    const origin = query.get('origin');
    if (origin !== null && origin !== 'user' && origin !== 'agent')
      throw problems.invalid('"origin" must be "user" or "agent".');
    const kind = query.get('kind');
    if (kind !== null && !(KINDS as readonly string[]).includes(kind))
      throw problems.invalid(`"kind" must be one of ${KINDS.join(', ')}.`);
    const since = query.get('since');
    if (since !== null && Number.isNaN(Date.parse(since))) throw problems.invalid('"since" must be a timestamp.');
    const matching = userFiles(app, user.id).filter(
      (row) =>
        (q === '' || row.filename.toLowerCase().includes(q) || (row.title ?? '').toLowerCase().includes(q)) &&
        (origin === null || row.origin === origin) &&
        (kind === null || libraryKind(row.filename, row.media_type) === kind) &&
        (since === null || Date.parse(row.created_at) >= Date.parse(since)),
    );
    return {
      json: { items: matching.slice(offset, offset + limit).map(agentFileWire), limit, offset, total: matching.length },
    };
  });

  router.patch('/v1/agents/attachments/{id}', async (ctx) => {
    const user = agentUser(ctx);
    const row = requireFile(user.id, ctx.params.id!);
    const title = new Fields(await readObject(ctx.req)).string('title', { min: 1, max: 200, trim: true });
    app.db.prepare('UPDATE attachments SET title = ? WHERE id = ?').run(title, row.id);
    return { json: agentFileWire({ ...row, title }) };
  });

  router.delete('/v1/agents/attachments/{id}', (ctx) => {
    const user = agentUser(ctx);
    const row = requireFile(user.id, ctx.params.id!);
    app.db.prepare('DELETE FROM attachments WHERE id = ?').run(row.id);
    return { status: 204 };
  });

  router.get('/v1/agents/attachments/{id}/references', (ctx) => {
    const user = agentUser(ctx);
    const row = requireFile(user.id, ctx.params.id!);
    const query = ctx.url.searchParams;
    const limit = queryInt(query, 'limit', 50, 1, 100);
    const offset = queryInt(query, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const chats = app.db
      .prepare(
        `SELECT DISTINCT c.chat_id, c.title, c.kind FROM chats c
         WHERE c.user_id = ? AND (c.chat_id = ? OR EXISTS (SELECT 1 FROM entries e WHERE e.chat_id = c.chat_id AND e.attachments LIKE ?))
         ORDER BY c.updated_at DESC`,
      )
      .all(user.id, row.chat_id, `%"${row.id}"%`) as { chat_id: string; title: string | null; kind: string }[];
    const items = chats.map((chat) => ({ chat_id: chat.chat_id, title: chat.title, home: chat.kind === 'home' }));
    return { json: { items: items.slice(offset, offset + limit), limit, offset, total: items.length } };
  });
}
