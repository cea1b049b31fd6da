import type { Db } from '../db/database.ts';
import { isoAfter, newId, now } from '../ids.ts';
import { approvalWire, type ApprovalRow, type ChatRow } from '../platform/records.ts';
import { notify, settleApprovalNotification } from '../platform/notifications.ts';
import type { Journal } from './journal.ts';
import type { PermissionAction } from './script.ts';

export type Outcome = 'approved' | 'denied' | 'expired';

interface Waiter {
  settle: (outcome: Outcome) => void;
  timer: NodeJS.Timeout;
}

/** Pending approvals: stored, announced on the event stream, and settled by a decision, expiry or interruption. */
export class ApprovalDesk {
  private readonly waiters = new Map<string, Waiter>();

  constructor(
    private readonly db: Db,
    private readonly journal: Journal,
    private readonly ttlMs: number,
  ) {}

  find(id: string): ApprovalRow | undefined {
    return this.db.prepare('SELECT * FROM approvals WHERE id = ?').get(id) as ApprovalRow | undefined;
  }

  /** Opens an approval for a tool call and waits for its outcome. An abort settles it as expired. */
  request(
    chat: ChatRow,
    runId: string,
    toolCallId: string,
    toolName: string,
    args: Record<string, unknown>,
    action: PermissionAction,
    signal: AbortSignal,
  ): Promise<Outcome> {
    const row: ApprovalRow = {
      id: newId('apr'),
      user_id: chat.user_id,
      chat_id: chat.chat_id,
      delivery_chat_id: null,
      run_id: runId,
      tool_call_id: toolCallId,
      tool_name: toolName,
      arguments_json: JSON.stringify(args),
      action: JSON.stringify(action),
      status: 'pending',
      remember: 0,
      expires_at: isoAfter(this.ttlMs),
      created_at: now(),
      resolved_at: null,
    };
    this.db
      .prepare(
        `INSERT INTO approvals (id, user_id, chat_id, delivery_chat_id, run_id, tool_call_id, tool_name, arguments_json, action,
           status, remember, expires_at, created_at, resolved_at)
         VALUES (@id, @user_id, @chat_id, @delivery_chat_id, @run_id, @tool_call_id, @tool_name, @arguments_json, @action,
           @status, @remember, @expires_at, @created_at, @resolved_at)`,
      )
      .run(row);
    notify(this.db, chat.user_id, {
      kind: 'approval',
      chat_id: chat.chat_id,
      message_id: null,
      approval_id: row.id,
      title: 'Your agent needs your OK',
      body: `Allow ${toolName}?`,
      expires_at: row.expires_at,
    });
    this.journal.emit(chat.user_id, {
      type: 'approval',
      delivery_chat_id: null,
      id: row.id,
      chat_id: row.chat_id,
      tool_call_id: toolCallId,
      tool_name: toolName,
      status: 'pending',
      arguments: args as never,
      action: action as never,
      expires_at: row.expires_at,
    });
    return new Promise<Outcome>((resolve) => {
      const finish = (outcome: Outcome) => {
        const waiter = this.waiters.get(row.id);
        if (!waiter) return;
        clearTimeout(waiter.timer);
        this.waiters.delete(row.id);
        signal.removeEventListener('abort', onAbort);
        resolve(outcome);
      };
      const onAbort = () => {
        this.settle(row.id, 'expired', false);
      };
      this.waiters.set(row.id, {
        settle: finish,
        timer: setTimeout(() => this.settle(row.id, 'expired', false), this.ttlMs),
      });
      signal.addEventListener('abort', onAbort, { once: true });
    });
  }

  /**
   * Records an outcome, announces it and wakes the waiting run. Returns the updated row, or null when the approval
   * was no longer pending.
   */
  settle(id: string, outcome: Outcome, remember: boolean): ApprovalRow | null {
    const row = this.find(id);
    if (!row || row.status !== 'pending') return null;
    this.db
      .prepare("UPDATE approvals SET status = ?, remember = ?, resolved_at = ? WHERE id = ? AND status = 'pending'")
      .run(outcome, remember ? 1 : 0, now(), id);
    const updated = this.find(id)!;
    settleApprovalNotification(this.db, row.user_id, row.id);
    this.journal.emit(row.user_id, {
      type: 'approval',
      delivery_chat_id: row.delivery_chat_id,
      id: row.id,
      chat_id: row.chat_id,
      tool_call_id: row.tool_call_id,
      tool_name: row.tool_name,
      status: outcome,
    });
    this.waiters.get(id)?.settle(outcome);
    return updated;
  }

  /** Expires approvals left pending by an earlier process (their runs are gone). */
  expireOrphans(): void {
    this.db.prepare("UPDATE approvals SET status = 'expired', resolved_at = ? WHERE status = 'pending'").run(now());
  }

  close(): void {
    for (const waiter of this.waiters.values()) clearTimeout(waiter.timer);
    this.waiters.clear();
  }
}

export { approvalWire };
