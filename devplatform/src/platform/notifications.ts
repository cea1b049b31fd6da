import type { App } from '../app.ts';
import type { Db } from '../db/database.ts';
import { Fields, queryBool, queryInt, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { requireAgent, requireChat } from './store.ts';

export interface Notification {
  id: string;
  kind: 'approval' | 'task' | 'check_in' | 'reply' | 'reminder';
  chat_id: string;
  message_id: string | null;
  approval_id: string | null;
  title: string;
  body: string;
  created_at: string;
  read_at: string | null;
  expires_at: string | null;
}

const DEFAULT_PREFERENCES = {
  enabled: true,
  approvals: true,
  tasks: true,
  reminders: true,
  check_ins: true,
  replies: true,
  quiet_enabled: false,
  quiet_start_hour: 22,
  quiet_end_hour: 7,
  quiet_weekends: false,
  timezone: 'UTC',
  sound: true,
  preview: true,
};
type Preferences = typeof DEFAULT_PREFERENCES;

const notes = (db: Db) => new Documents<Notification>(db, 'notification');

/** Records a notification for a user (what the hosted service would also push to devices). */
export function notify(
  db: Db,
  userId: string,
  value: Omit<Notification, 'id' | 'created_at' | 'read_at' | 'expires_at'> & { expires_at?: string | null },
): Notification {
  const note: Notification = {
    id: newId('ntf'),
    created_at: now(),
    read_at: null,
    ...value,
    expires_at: value.expires_at ?? null,
  };
  return notes(db).put(userId, note.id, note);
}

/** Marks the approval notification of an approval read once it has been decided. */
export function settleApprovalNotification(db: Db, userId: string, approvalId: string): void {
  for (const note of notes(db).list(userId)) {
    if (note.approval_id === approvalId && note.read_at === null)
      notes(db).put(userId, note.id, { ...note, read_at: now() });
  }
}

/** Notifications, their conversations, preferences and devices. */
export function notificationRoutes(app: App, router: Router): void {
  const store = notes(app.db);
  const preferences = new Documents<Preferences>(app.db, 'notification-preferences');
  const devices = new Documents<{ installation_id: string; kind: string; created_at: string }>(
    app.db,
    'notification-device',
  );
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const newestFirst = (userId: string) => store.list(userId).reverse();
  const requireNote = (userId: string, id: string) => {
    const note = store.get(userId, id);
    if (!note) throw problems.notFound('notification.not_found', 'This notification does not exist');
    return note;
  };
  const markRead = (userId: string, filter: (note: Notification) => boolean): number => {
    let count = 0;
    for (const note of store.list(userId)) {
      if (note.read_at === null && filter(note)) {
        store.put(userId, note.id, { ...note, read_at: now() });
        count += 1;
      }
    }
    return count;
  };

  router.get('/v1/agents/notifications', (ctx) => {
    const user = agentUser(ctx);
    const query = ctx.url.searchParams;
    const limit = queryInt(query, 'limit', 50, 1, 100);
    const offset = queryInt(query, 'offset', 0, 0, Number.MAX_SAFE_INTEGER);
    const all = newestFirst(user.id);
    const matching = queryBool(query, 'unread_only') ? all.filter((note) => note.read_at === null) : all;
    return {
      json: {
        items: matching.slice(offset, offset + limit),
        total: matching.length,
        unread_count: all.filter((note) => note.read_at === null).length,
        limit,
        offset,
      },
    };
  });

  router.get('/v1/agents/notifications/conversations', (ctx) => {
    const user = agentUser(ctx);
    const unread = new Map<string, number>();
    for (const note of store.list(user.id)) {
      if (note.read_at === null) unread.set(note.chat_id, (unread.get(note.chat_id) ?? 0) + 1);
    }
    const pending = new Set(
      (
        app.db.prepare("SELECT chat_id FROM approvals WHERE user_id = ? AND status = 'pending'").all(user.id) as {
          chat_id: string;
        }[]
      ).map((row) => row.chat_id),
    );
    const chats = [...new Set([...unread.keys(), ...pending])];
    return {
      json: chats.map((chatId) => ({
        chat_id: chatId,
        unread_count: unread.get(chatId) ?? 0,
        has_pending_approval: pending.has(chatId),
      })),
    };
  });

  router.post('/v1/agents/notifications/conversations/{chat_id}/read', (ctx) => {
    const user = agentUser(ctx);
    const chat = requireChat(app.db, user.id, ctx.params.chat_id!);
    return { json: { count: markRead(user.id, (note) => note.chat_id === chat.chat_id) } };
  });

  router.get('/v1/agents/notifications/preferences', (ctx) => {
    const user = agentUser(ctx);
    return { json: preferences.get(user.id, user.id) ?? DEFAULT_PREFERENCES };
  });

  router.patch('/v1/agents/notifications/preferences', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const next: Preferences = { ...(preferences.get(user.id, user.id) ?? DEFAULT_PREFERENCES) };
    for (const key of [
      'enabled',
      'approvals',
      'tasks',
      'reminders',
      'check_ins',
      'replies',
      'quiet_enabled',
      'quiet_weekends',
      'sound',
      'preview',
    ] as const) {
      const value = fields.optionalBoolean(key);
      if (value !== undefined) next[key] = value;
    }
    for (const key of ['quiet_start_hour', 'quiet_end_hour'] as const) {
      const value = fields.raw(key);
      if (value === undefined) continue;
      if (typeof value !== 'number' || !Number.isInteger(value) || value < 0 || value > 23)
        throw problems.invalid(`"${key}" must be an hour from 0 to 23.`);
      next[key] = value;
    }
    const timezone = fields.optionalString('timezone', { min: 1, max: 64 });
    if (timezone !== undefined) next.timezone = timezone;
    return { json: preferences.put(user.id, user.id, next) };
  });

  router.get('/v1/agents/notifications/push/config', (ctx) => {
    agentUser(ctx);
    return { json: { web_push_public_key: null } };
  });

  router.post('/v1/agents/notifications/devices', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const installationId = fields.string('installation_id', { min: 1, max: 256 });
    const kind = fields.string('kind');
    if (kind !== 'web' && kind !== 'expo') throw problems.invalid('"kind" must be "web" or "expo".');
    const device = devices.get(user.id, installationId) ?? { installation_id: installationId, kind, created_at: now() };
    return { status: 201, json: devices.put(user.id, installationId, { ...device, kind }) };
  });

  router.delete('/v1/agents/notifications/devices/{installation_id}', (ctx) => {
    const user = agentUser(ctx);
    if (!devices.delete(user.id, ctx.params.installation_id!))
      throw problems.notFound('device.not_found', 'This device is not registered');
    return { status: 204 };
  });

  router.post('/v1/agents/notifications/read-all', (ctx) => {
    const user = agentUser(ctx);
    return { json: { count: markRead(user.id, () => true) } };
  });

  router.post('/v1/agents/notifications/test', (ctx) => {
    const user = agentUser(ctx);
    const home = app.db.prepare("SELECT chat_id FROM chats WHERE user_id = ? AND kind = 'home'").get(user.id) as
      { chat_id: string } | undefined;
    const note = notify(app.db, user.id, {
      kind: 'reply',
      chat_id: home?.chat_id ?? '',
      message_id: null,
      approval_id: null,
      title: 'Test notification',
      body: 'Notifications are working.',
    });
    return { status: 201, json: note };
  });

  router.get('/v1/agents/notifications/{id}', (ctx) => {
    const user = agentUser(ctx);
    return { json: requireNote(user.id, ctx.params.id!) };
  });

  router.post('/v1/agents/notifications/{id}/read', (ctx) => {
    const user = agentUser(ctx);
    const note = requireNote(user.id, ctx.params.id!);
    return { json: note.read_at ? note : store.put(user.id, note.id, { ...note, read_at: now() }) };
  });
}
