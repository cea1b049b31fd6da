import type { Db } from '../db/database.ts';
import { newId, now } from '../ids.ts';
import type { EventBus, PlatformEvent } from '../platform/eventBus.ts';
import { attachmentWire, type AttachmentWire, type ChatRow } from '../platform/records.ts';
import type { PlannedFile } from './script.ts';

export interface EntryInput {
  role: 'user' | 'assistant' | 'toolResult' | 'custom';
  content: string;
  runId: string | null;
  requestId?: string | null;
  toolCalls?: unknown[] | null;
  toolCallId?: string | null;
  isError?: boolean | null;
  name?: string | null;
  customType?: string | null;
  source?: string | null;
  label?: string | null;
  attachments?: AttachmentWire[] | null;
  errorCode?: string | null;
  /** When the entry was written; now unless given. */
  at?: string;
}

/** Writes what a run does: stored history entries, run and step records, agent files, and the live events. */
export class Journal {
  constructor(
    private readonly db: Db,
    private readonly bus: EventBus,
  ) {}

  emit(userId: string, event: PlatformEvent): void {
    this.bus.publish(userId, event);
  }

  /** Stores one history entry of a chat and returns its entry id. */
  addEntry(chat: ChatRow, input: EntryInput): string {
    const entryId = newId('ent');
    const at = input.at ?? now();
    this.db
      .prepare(
        `INSERT INTO entries (id, entry_id, user_id, chat_id, session_id, run_id, request_id, role, content, tool_calls,
           tool_call_id, is_error, name, custom_type, source, label, attachments, error_code, created_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)`,
      )
      .run(
        newId('msg'),
        entryId,
        chat.user_id,
        chat.chat_id,
        chat.session_id,
        input.runId,
        input.requestId ?? null,
        input.role,
        input.content,
        input.toolCalls ? JSON.stringify(input.toolCalls) : null,
        input.toolCallId ?? null,
        input.isError === undefined || input.isError === null ? null : input.isError ? 1 : 0,
        input.name ?? null,
        input.customType ?? null,
        input.source ?? null,
        input.label ?? null,
        input.attachments ? JSON.stringify(input.attachments) : null,
        input.errorCode ?? null,
        at,
      );
    this.db.prepare('UPDATE chats SET updated_at = ? WHERE chat_id = ?').run(at, chat.chat_id);
    return entryId;
  }

  startRun(
    chat: ChatRow,
    runId: string,
    source: string,
    extra: { requestId?: string; label?: string | null; task?: string; helperId?: string },
  ): void {
    this.db
      .prepare(
        `INSERT INTO runs (run_id, user_id, chat_id, request_id, source, label, task, helper_id, status, started_at)
         VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'running', ?)`,
      )
      .run(
        runId,
        chat.user_id,
        chat.chat_id,
        extra.requestId ?? null,
        source,
        extra.label ?? null,
        extra.task ?? null,
        extra.helperId ?? null,
        now(),
      );
  }

  endRun(runId: string, error: string, output: string | null, entryIds: string[]): void {
    const status = error === '' ? 'done' : error === 'interrupted' ? 'stopped' : 'failed';
    this.db
      .prepare(
        'UPDATE runs SET status = ?, error = ?, output = ?, ended_at = ?, response_entry_ids = ? WHERE run_id = ?',
      )
      .run(status, error === '' ? null : error, output, now(), JSON.stringify(entryIds), runId);
  }

  startStep(runId: string, toolCallId: string, name: string, args: unknown): void {
    this.db
      .prepare('INSERT INTO steps (run_id, tool_call_id, name, arguments, started_at) VALUES (?, ?, ?, ?, ?)')
      .run(runId, toolCallId, name, JSON.stringify(args), now());
  }

  endStep(runId: string, toolCallId: string, isError: boolean, preview: string | null): void {
    this.db
      .prepare('UPDATE steps SET is_error = ?, preview = ?, ended_at = ? WHERE run_id = ? AND tool_call_id = ?')
      .run(isError ? 1 : 0, preview, now(), runId, toolCallId);
  }

  /** Stores a file the agent made as an agent file of the chat. */
  addFile(chat: ChatRow, file: PlannedFile): AttachmentWire {
    const data = typeof file.content === 'string' ? Buffer.from(file.content, 'utf8') : Buffer.from(file.content);
    const row = {
      id: newId('att'),
      user_id: chat.user_id,
      chat_id: chat.chat_id,
      filename: file.filename,
      media_type: file.media_type,
      size: data.length,
      title: file.title,
      origin: 'agent',
      data,
      created_at: now(),
    };
    this.db
      .prepare(
        `INSERT INTO attachments (id, user_id, chat_id, filename, media_type, size, title, origin, data, created_at)
         VALUES (@id, @user_id, @chat_id, @filename, @media_type, @size, @title, @origin, @data, @created_at)`,
      )
      .run(row);
    return attachmentWire(row);
  }
}
