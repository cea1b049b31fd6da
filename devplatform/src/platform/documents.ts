import type { Db } from '../db/database.ts';

/**
 * A per-user collection of JSON documents of one kind (memories, goals, jobs, notifications…), kept in insertion
 * order. Each feature keeps its wire record as the document.
 */
export class Documents<T extends object> {
  constructor(
    private readonly db: Db,
    private readonly kind: string,
  ) {}

  list(userId: string): T[] {
    const rows = this.db
      .prepare('SELECT data FROM documents WHERE user_id = ? AND kind = ? ORDER BY seq')
      .all(userId, this.kind) as { data: string }[];
    return rows.map((row) => JSON.parse(row.data) as T);
  }

  get(userId: string, id: string): T | undefined {
    const row = this.db
      .prepare('SELECT data FROM documents WHERE user_id = ? AND kind = ? AND id = ?')
      .get(userId, this.kind, id) as { data: string } | undefined;
    return row ? (JSON.parse(row.data) as T) : undefined;
  }

  /** Inserts or replaces a document; a replaced one keeps its place in the order. */
  put(userId: string, id: string, value: T): T {
    this.db
      .prepare(
        `INSERT INTO documents (user_id, kind, id, data) VALUES (?, ?, ?, ?)
         ON CONFLICT(kind, id) DO UPDATE SET data = excluded.data WHERE documents.user_id = excluded.user_id`,
      )
      .run(userId, this.kind, id, JSON.stringify(value));
    return value;
  }

  delete(userId: string, id: string): boolean {
    return (
      this.db.prepare('DELETE FROM documents WHERE user_id = ? AND kind = ? AND id = ?').run(userId, this.kind, id)
        .changes > 0
    );
  }

  clear(userId: string): void {
    this.db.prepare('DELETE FROM documents WHERE user_id = ? AND kind = ?').run(userId, this.kind);
  }
}

/** Removes every document of a user (all kinds). */
export function clearDocuments(db: Db, userId: string): void {
  db.prepare('DELETE FROM documents WHERE user_id = ?').run(userId);
}
