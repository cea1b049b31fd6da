import Database from 'better-sqlite3';
import { SCHEMA } from './schema.ts';

export type Db = Database.Database;

/** Opens (and creates when missing) the SQLite data file and brings its schema up to date. */
export function openDatabase(file: string): Db {
  const db = new Database(file);
  db.pragma('journal_mode = WAL');
  // Commits survive the process being killed (they are in the write-ahead log), without a disk flush each.
  db.pragma('synchronous = NORMAL');
  db.pragma('foreign_keys = ON');
  db.pragma('busy_timeout = 2000');
  db.exec(SCHEMA);
  return db;
}

/** Runs `work` inside one transaction. */
export function transaction<T>(db: Db, work: () => T): T {
  return db.transaction(work)();
}
