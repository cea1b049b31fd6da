import type { App } from '../app.ts';
import { Fields, queryBool, queryInt, readBytes, readObject } from '../http/body.ts';
import { parseMultipart } from '../http/multipart.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, newRequestId, now } from '../ids.ts';
import { requireUser } from './guard.ts';
import {
  attachmentWire,
  historyWire,
  requestWire,
  sideChatWire,
  unknownRequestWire,
  type AttachmentRow,
  type ChatRow,
  type EntryRow,
  type RequestRow,
} from './records.ts';
import { createChat, requireAgent, requireChat, requireSession, requireSideChat } from './store.ts';

export const MAX_ATTACHMENT_BYTES = 10 * 1024 * 1024;
export const MAX_MESSAGE_CHARS = 32_000;

/** Side chats, messages, attachments, interruption, request status and history. */
export function chatRoutes(app: App, router: Router): void {
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };

  router.get('/v1/agents/chats', (ctx) => {
    const user = agentUser(ctx);
    const query = ctx.url.searchParams;
    const archived = queryBool(query, 'archived') ?? false;
    const limit = queryInt(query, 'limit', 50, 1, 200);
    const offset = queryInt(query, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const where = `user_id = ? AND kind = 'side' AND archived_at IS ${archived ? 'NOT NULL' : 'NULL'}`;
    const total = (app.db.prepare(`SELECT COUNT(*) AS n FROM chats WHERE ${where}`).get(user.id) as { n: number }).n;
    const rows = app.db
      .prepare(`SELECT * FROM chats WHERE ${where} ORDER BY updated_at DESC, chat_id LIMIT ? OFFSET ?`)
      .all(user.id, limit, offset) as ChatRow[];
    return { json: { items: rows.map(sideChatWire), limit, offset, total } };
  });

  router.post('/v1/agents/chats', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req, true));
    const title = fields.nullableString('title', { min: 1, max: 80, trim: true }) ?? null;
    return { status: 201, json: sideChatWire(createChat(app.db, user.id, 'side', title)) };
  });

  router.patch('/v1/agents/chats/{chat}', async (ctx) => {
    const user = agentUser(ctx);
    const chat = requireSideChat(app.db, user.id, ctx.params.chat!);
    const fields = new Fields(await readObject(ctx.req));
    const title = fields.nullableString('title', { min: 1, max: 80, trim: true });
    const archived = fields.optionalBoolean('archived');
    if (title === undefined && archived === undefined) throw problems.invalid('Give "title" or "archived".');
    const at = now();
    if (title !== undefined)
      app.db.prepare('UPDATE chats SET title = ?, updated_at = ? WHERE chat_id = ?').run(title, at, chat.chat_id);
    if (archived !== undefined) {
      app.db
        .prepare('UPDATE chats SET archived_at = ?, updated_at = ? WHERE chat_id = ?')
        .run(archived ? (chat.archived_at ?? at) : null, at, chat.chat_id);
    }
    return { json: sideChatWire(requireChat(app.db, user.id, chat.chat_id)) };
  });

  router.delete('/v1/agents/chats/{chat}', async (ctx) => {
    const user = agentUser(ctx);
    const chat = requireSideChat(app.db, user.id, ctx.params.chat!);
    await app.runtime.stopChats([chat.chat_id]);
    app.db.prepare('DELETE FROM chats WHERE chat_id = ?').run(chat.chat_id);
    return { status: 204 };
  });

  router.post('/v1/agents/chats/{chat_id}/messages', async (ctx) => {
    const user = agentUser(ctx);
    const chat = requireChat(app.db, user.id, ctx.params.chat_id!);
    const fields = new Fields(await readObject(ctx.req));
    const text = fields.optionalString('text', { max: MAX_MESSAGE_CHARS })?.trim() ?? '';
    const attachmentIds = fields.stringArray('attachment_ids', { maxItems: 4 }) ?? [];
    const clientId = fields.optionalString('client_id', { min: 1, max: 128 }) ?? null;
    if (text === '' && attachmentIds.length === 0)
      throw problems.invalid('A message needs "text" or "attachment_ids".');
    for (const id of attachmentIds) {
      const row = app.db.prepare('SELECT id FROM attachments WHERE id = ? AND user_id = ?').get(id, user.id);
      if (!row) throw problems.notFound('attachment.not_found', `The attachment "${id}" does not exist`);
    }
    const { request } = app.runtime.accept(chat, text, attachmentIds, clientId);
    return { status: 202, json: { chat_id: request.chat_id, request_id: request.request_id } };
  });

  router.post('/v1/agents/chats/{chat_id}/attachments', async (ctx) => {
    const user = agentUser(ctx);
    const chat = requireChat(app.db, user.id, ctx.params.chat_id!);
    const body = await readBytes(ctx.req, MAX_ATTACHMENT_BYTES + 64 * 1024);
    const file = parseMultipart(body, ctx.req.headers['content-type']).find((part) => part.name === 'file');
    if (!file || file.filename === null) throw problems.invalid('The form needs one file part named "file".');
    if (file.filename.length < 1 || file.filename.length > 255 || /[\r\n\0]/.test(file.filename)) {
      throw problems.invalid('The file name must have 1 to 255 characters without line breaks.');
    }
    const mediaType = (file.contentType ?? 'application/octet-stream').toLowerCase();
    if (!/^[\w.+-]+\/[\w.+-]+$/.test(mediaType.split(';')[0]!.trim()))
      throw problems.invalid('The file has an invalid media type.');
    if (file.data.length > MAX_ATTACHMENT_BYTES) throw problems.tooLarge('A file may have at most 10 MiB.');
    const row: AttachmentRow = {
      id: newId('att'),
      user_id: user.id,
      chat_id: chat.chat_id,
      filename: file.filename,
      media_type: mediaType.split(';')[0]!.trim(),
      size: file.data.length,
      title: null,
      origin: 'user',
      data: file.data,
      created_at: now(),
    };
    app.db
      .prepare(
        `INSERT INTO attachments (id, user_id, chat_id, filename, media_type, size, title, origin, data, created_at)
         VALUES (@id, @user_id, @chat_id, @filename, @media_type, @size, @title, @origin, @data, @created_at)`,
      )
      .run(row);
    return { status: 201, json: attachmentWire(row) };
  });

  router.get('/v1/agents/attachments/{id}', (ctx) => {
    const user = requireUser(app, ctx);
    const row = app.db
      .prepare('SELECT * FROM attachments WHERE id = ? AND user_id = ?')
      .get(ctx.params.id!, user.id) as AttachmentRow | undefined;
    if (!row) throw problems.notFound('attachment.not_found', 'This file does not exist');
    return {
      body: row.data,
      headers: {
        'Content-Type': row.media_type,
        'Content-Disposition': `attachment; filename*=UTF-8''${encodeURIComponent(row.filename)}`,
      },
    };
  });

  router.post('/v1/agents/chats/{chat_id}/interrupt', (ctx) => {
    const user = agentUser(ctx);
    const chat = requireChat(app.db, user.id, ctx.params.chat_id!);
    const running = app.db
      .prepare(
        "SELECT request_id FROM runs WHERE chat_id = ? AND status = 'running' AND source <> 'job' AND request_id IS NOT NULL ORDER BY started_at DESC LIMIT 1",
      )
      .get(chat.chat_id) as { request_id: string } | undefined;
    app.runtime.interrupt(chat.chat_id);
    return { status: 202, json: { chat_id: chat.chat_id, request_id: running?.request_id ?? newRequestId() } };
  });

  router.get('/v1/agents/chats/{chat_id}/requests/{request_id}', (ctx) => {
    const user = agentUser(ctx);
    const chat = requireChat(app.db, user.id, ctx.params.chat_id!);
    const row = app.db
      .prepare('SELECT * FROM requests WHERE request_id = ? AND chat_id = ?')
      .get(ctx.params.request_id!, chat.chat_id) as RequestRow | undefined;
    return { json: row ? requestWire(row) : unknownRequestWire(chat.chat_id, ctx.params.request_id!) };
  });

  router.get('/v1/agents/sessions/{session_id}/messages', (ctx) => {
    const user = agentUser(ctx);
    const chat = requireSession(app.db, user.id, ctx.params.session_id!);
    const query = ctx.url.searchParams;
    const limit = queryInt(query, 'limit', 100, 1, 1000);
    const beforeId = query.get('before_id');
    let beforeSeq = Number.MAX_SAFE_INTEGER;
    if (beforeId !== null) {
      if (beforeId.length < 1 || beforeId.length > 128)
        throw problems.invalid('"before_id" must have 1 to 128 characters.');
      const anchor = app.db
        .prepare('SELECT seq FROM entries WHERE id = ? AND session_id = ?')
        .get(beforeId, chat.session_id) as { seq: number } | undefined;
      if (!anchor) throw new Problem(404, 'message.not_found', 'This message does not exist');
      beforeSeq = anchor.seq;
    }
    const total = (
      app.db.prepare('SELECT COUNT(*) AS n FROM entries WHERE session_id = ?').get(chat.session_id) as { n: number }
    ).n;
    const rows = (
      app.db
        .prepare('SELECT * FROM entries WHERE session_id = ? AND seq < ? ORDER BY seq DESC LIMIT ?')
        .all(chat.session_id, beforeSeq, limit + 1) as EntryRow[]
    ).reverse();
    const more = rows.length > limit;
    const items = more ? rows.slice(1) : rows;
    return { json: { items: items.map(historyWire), limit, total, next_before_id: more ? items[0]!.id : null } };
  });
}
