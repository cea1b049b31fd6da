import type { Db } from '../db/database.ts';
import { newId, now } from '../ids.ts';
import { problems } from '../http/problem.ts';
import type { ChatRow } from './records.ts';

export interface AgentRow {
  user_id: string;
  customer_id: string;
  namespace: string;
  model: string;
  profile: string | null;
  created_at: string;
}

export interface AccountRow {
  user_id: string;
  analytics_enabled: number | null;
  ai_consent_at: string | null;
  deletion_status: 'none' | 'deleting' | 'failed' | 'deleted';
  deletion_requested_at: string | null;
  deletion_completed_at: string | null;
}

export function account(db: Db, userId: string): AccountRow {
  db.prepare('INSERT OR IGNORE INTO accounts (user_id) VALUES (?)').run(userId);
  return db.prepare('SELECT * FROM accounts WHERE user_id = ?').get(userId) as AccountRow;
}

export function findAgent(db: Db, userId: string): AgentRow | undefined {
  return db.prepare('SELECT * FROM agents WHERE user_id = ?').get(userId) as AgentRow | undefined;
}

export function requireAgent(db: Db, userId: string): AgentRow {
  const agent = findAgent(db, userId);
  if (!agent) throw problems.notFound('agent.not_found', 'You have no agent yet');
  return agent;
}

export function createChat(db: Db, userId: string, kind: 'home' | 'side', title: string | null): ChatRow {
  const at = now();
  const row: ChatRow = {
    chat_id: newId('chat'),
    session_id: newId('ses'),
    user_id: userId,
    kind,
    title,
    created_at: at,
    updated_at: at,
    archived_at: null,
  };
  db.prepare(
    `INSERT INTO chats (chat_id, session_id, user_id, kind, title, created_at, updated_at, archived_at)
     VALUES (@chat_id, @session_id, @user_id, @kind, @title, @created_at, @updated_at, @archived_at)`,
  ).run(row);
  return row;
}

/** The user's home chat, made on first use. */
export function homeChat(db: Db, userId: string): ChatRow {
  const existing = db.prepare("SELECT * FROM chats WHERE user_id = ? AND kind = 'home'").get(userId) as
    ChatRow | undefined;
  return existing ?? createChat(db, userId, 'home', null);
}

/** A chat of this user by chat id; someone else's chat is reported as missing. */
export function requireChat(db: Db, userId: string, chatId: string): ChatRow {
  const chat = db.prepare('SELECT * FROM chats WHERE chat_id = ? AND user_id = ?').get(chatId, userId) as
    ChatRow | undefined;
  if (!chat) throw problems.notFound('chat.not_found', 'This conversation does not exist');
  return chat;
}

export function requireSideChat(db: Db, userId: string, chatId: string): ChatRow {
  const chat = requireChat(db, userId, chatId);
  if (chat.kind !== 'side') throw problems.notFound('chat.not_found', 'This side chat does not exist');
  return chat;
}

export function requireSession(db: Db, userId: string, sessionId: string): ChatRow {
  const chat = db.prepare('SELECT * FROM chats WHERE session_id = ? AND user_id = ?').get(sessionId, userId) as
    ChatRow | undefined;
  if (!chat) throw problems.notFound('session.not_found', 'This conversation does not exist');
  return chat;
}

/** Removes every piece of agent data of a user (chats, history, runs, files, approvals). */
/**
 * Removes the sign-in account of a finished account deletion once its last session has ended, as the hosted
 * service's cleanup does; until then the device can still read that the deletion is done.
 */
export function forgetDeletedAccount(db: Db, userId: string): void {
  db.prepare(
    `DELETE FROM users WHERE id = ?
       AND EXISTS (SELECT 1 FROM accounts WHERE user_id = users.id AND deletion_status = 'deleted')
       AND NOT EXISTS (SELECT 1 FROM auth_sessions WHERE user_id = users.id AND ended_at IS NULL)`,
  ).run(userId);
}

export function deleteAgentData(db: Db, userId: string): void {
  db.transaction(() => {
    db.prepare('DELETE FROM approvals WHERE user_id = ?').run(userId);
    db.prepare('DELETE FROM attachments WHERE user_id = ?').run(userId);
    db.prepare('DELETE FROM runs WHERE user_id = ?').run(userId);
    db.prepare('DELETE FROM chats WHERE user_id = ?').run(userId);
    db.prepare('DELETE FROM agents WHERE user_id = ?').run(userId);
    db.prepare('DELETE FROM documents WHERE user_id = ?').run(userId);
  })();
}
