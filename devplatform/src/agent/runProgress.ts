import type { Db } from '../db/database.ts';
import type { Step } from './script.ts';

/** What a reply does, as stored: enough to carry it on in a new process. */
export interface StoredJob {
  requestId: string | null;
  steps: Step[];
  source: 'chat' | 'task';
  label: string | null;
}

/** The text segment a reply was streaming: its id, the text sent so far and how many deltas that was. */
export interface TextSoFar {
  segmentId: string;
  content: string;
  sent: number;
}

/** A reply that a crash cut short between steps or inside a text: it carries on from `next`. */
export interface Unfinished {
  runId: string;
  chatId: string;
  job: StoredJob;
  next: number;
  text: TextSoFar | null;
  entryIds: string[];
}

interface ProgressRow {
  run_id: string;
  chat_id: string;
  job: string;
  next_step: number;
  segment_id: string | null;
  text: string | null;
  sent: number | null;
  entry_ids: string;
}

/**
 * Keeps each running reply's place: the step it is at, the text it has streamed and the entries it has stored.
 * A step that waits on the outside world (a tool, a helper) is marked as under way; a crash there cannot be
 * carried on without running it twice, so such a run is left stopped.
 */
export class RunProgress {
  constructor(private readonly db: Db) {}

  begin(runId: string, job: StoredJob): void {
    this.db.prepare('INSERT INTO run_progress (run_id, job) VALUES (?, ?)').run(runId, JSON.stringify(job));
  }

  /** Step `index` starts; `resumable` when a crash inside it can be carried on. */
  step(runId: string, index: number, resumable: boolean): void {
    this.db
      .prepare(
        'UPDATE run_progress SET next_step = ?, in_step = ?, segment_id = NULL, text = NULL, sent = NULL WHERE run_id = ?',
      )
      .run(index, resumable ? 0 : 1, runId);
  }

  /** Step `index` is over, with these entries stored for the reply so far. */
  stepDone(runId: string, index: number, entryIds: string[]): void {
    this.db
      .prepare(
        'UPDATE run_progress SET next_step = ?, in_step = 0, segment_id = NULL, text = NULL, sent = NULL, entry_ids = ? WHERE run_id = ?',
      )
      .run(index + 1, JSON.stringify(entryIds), runId);
  }

  text(runId: string, text: TextSoFar): void {
    this.db
      .prepare('UPDATE run_progress SET segment_id = ?, text = ?, sent = ? WHERE run_id = ?')
      .run(text.segmentId, text.content, text.sent, runId);
  }

  end(runId: string): void {
    this.db.prepare('DELETE FROM run_progress WHERE run_id = ?').run(runId);
  }

  /** Runs still marked running whose progress allows carrying them on. */
  unfinished(): Unfinished[] {
    const rows = this.db
      .prepare(
        `SELECT p.*, r.chat_id FROM run_progress p JOIN runs r ON r.run_id = p.run_id
         WHERE r.status = 'running' AND p.in_step = 0 ORDER BY r.started_at`,
      )
      .all() as ProgressRow[];
    return rows.map((row) => ({
      runId: row.run_id,
      chatId: row.chat_id,
      job: JSON.parse(row.job) as StoredJob,
      next: row.next_step,
      text:
        row.segment_id === null ? null : { segmentId: row.segment_id, content: row.text ?? '', sent: row.sent ?? 0 },
      entryIds: JSON.parse(row.entry_ids) as string[],
    }));
  }

  /** Forgets the progress of every run that is no longer running. */
  forgetEnded(): void {
    this.db
      .prepare("DELETE FROM run_progress WHERE run_id NOT IN (SELECT run_id FROM runs WHERE status = 'running')")
      .run();
  }
}
