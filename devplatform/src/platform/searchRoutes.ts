import type { App } from '../app.ts';
import { Fields, queryInt, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import { agentFileWire, userFiles } from './fileRoutes.ts';
import { requireUser } from './guard.ts';
import type { ChatRow, EntryRow, RunRow } from './records.ts';
import { requireAgent } from './store.ts';

function snippet(content: string, needle: string): string {
  const at = content.toLowerCase().indexOf(needle);
  const start = Math.max(0, at - 40);
  const piece = content
    .slice(start, start + 160)
    .replace(/\s+/g, ' ')
    .trim();
  return `${start > 0 ? '…' : ''}${piece}${start + 160 < content.length ? '…' : ''}`;
}

/** Search across messages, chats, files and activity, and reporting a message. */
export function searchRoutes(app: App, router: Router): void {
  router.get('/v1/agents/search', (ctx) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    const q = (ctx.url.searchParams.get('q') ?? '').trim();
    if (q.length < 1 || q.length > 200) throw problems.invalid('"q" must have 1 to 200 characters.');
    const limit = queryInt(ctx.url.searchParams, 'limit', 20, 1, 20);
    const needle = q.toLowerCase();
    const like = `%${needle.replace(/[%_\\]/g, (c) => `\\${c}`)}%`;
    const messages = app.db
      .prepare(
        `SELECT e.*, c.kind AS chat_kind FROM entries e JOIN chats c ON c.chat_id = e.chat_id
         WHERE e.user_id = ? AND e.role IN ('user', 'assistant') AND lower(e.content) LIKE ? ESCAPE '\\'
         ORDER BY e.seq DESC LIMIT ?`,
      )
      .all(user.id, like, limit) as (EntryRow & { chat_kind: string })[];
    const chats = app.db
      .prepare(
        `SELECT * FROM chats WHERE user_id = ? AND kind = 'side' AND lower(title) LIKE ? ESCAPE '\\' ORDER BY updated_at DESC LIMIT ?`,
      )
      .all(user.id, like, limit) as ChatRow[];
    const files = userFiles(app, user.id)
      .filter((row) => row.filename.toLowerCase().includes(needle) || (row.title ?? '').toLowerCase().includes(needle))
      .slice(0, limit);
    const runs = app.db
      .prepare(
        `SELECT * FROM runs WHERE user_id = ? AND (lower(coalesce(label, '')) LIKE ? ESCAPE '\\' OR lower(coalesce(task, '')) LIKE ? ESCAPE '\\')
         ORDER BY started_at DESC LIMIT ?`,
      )
      .all(user.id, like, like, limit) as RunRow[];
    return {
      json: {
        // A message is known to its conversation by its entry id (the history's rows without one by their own id).
        messages: messages.map((row) => ({
          id: row.entry_id ?? row.id,
          chat_id: row.chat_id,
          side_chat_id: row.chat_kind === 'side' ? row.session_id : null,
          role: row.role,
          snippet: snippet(row.content, needle),
          created_at: row.created_at,
        })),
        chats: chats.map((row) => ({
          id: row.session_id,
          chat_id: row.chat_id,
          title: row.title,
          updated_at: row.updated_at,
          archived_at: row.archived_at,
        })),
        files: files.map(agentFileWire),
        activity: runs.map((row) => ({
          run_id: row.run_id,
          title: row.label ?? row.task ?? 'Run',
          source: row.source,
          label: row.label,
          started_at: row.started_at,
        })),
      },
    };
  });

  router.post('/v1/agents/messages/{message_id}/report', async (ctx) => {
    const user = requireUser(app, ctx);
    const fields = new Fields(await readObject(ctx.req));
    const reason = fields.string('reason');
    if (!['harmful', 'inaccurate', 'inappropriate', 'other'].includes(reason)) {
      throw problems.invalid('"reason" must be harmful, inaccurate, inappropriate or other.');
    }
    const note = fields.optionalString('note', { min: 1, max: 1000 }) ?? null;
    const id = ctx.params.message_id!;
    const entry = app.db
      .prepare('SELECT id FROM entries WHERE (id = ? OR entry_id = ?) AND user_id = ?')
      .get(id, id, user.id);
    if (!entry) throw problems.notFound('message.not_found', 'This message does not exist');
    const reportId = newId('rep');
    new Documents(app.db, 'report').put(user.id, reportId, { message_id: id, reason, note, created_at: now() });
    return { status: 201, json: { id: reportId } };
  });
}
