import type { Db } from '../db/database.ts';
import { newId, now } from '../ids.ts';
import { Documents } from './documents.ts';
import type { AttachmentRow } from './records.ts';

export interface GeneratedApp {
  id: string;
  attachment_id: string;
  current_attachment_id: string;
  title: string | null;
  kept: boolean;
  revisions: { attachment_id: string; created_at: string }[];
  state: { data: unknown; revision: number; updated_at: string };
}

/** The generated apps of each user: one per tool lineage, with its versions and saved app data. */
export class GeneratedApps {
  private readonly store: Documents<GeneratedApp>;

  constructor(db: Db) {
    this.store = new Documents<GeneratedApp>(db, 'generated-app');
  }

  get(userId: string, id: string): GeneratedApp | undefined {
    return this.store.get(userId, id);
  }

  put(userId: string, generated: GeneratedApp): GeneratedApp {
    return this.store.put(userId, generated.id, generated);
  }

  /** The app one of whose versions is this file. */
  byAttachment(userId: string, attachmentId: string): GeneratedApp | undefined {
    return this.store
      .list(userId)
      .find((candidate) => candidate.revisions.some((revision) => revision.attachment_id === attachmentId));
  }

  /** A new app whose first and current version is this file, with no saved data. */
  create(userId: string, row: Pick<AttachmentRow, 'id' | 'title'>, kept: boolean): GeneratedApp {
    const at = now();
    return this.put(userId, {
      id: newId('app'),
      attachment_id: row.id,
      current_attachment_id: row.id,
      title: row.title,
      kept,
      revisions: [{ attachment_id: row.id, created_at: at }],
      state: { data: null, revision: 0, updated_at: at },
    });
  }

  /** Makes a file the app's current version, adding it to the versions unless it is one already. */
  publish(userId: string, generated: GeneratedApp, attachmentId: string): GeneratedApp {
    const known = generated.revisions.some((revision) => revision.attachment_id === attachmentId);
    const revisions = known
      ? generated.revisions
      : [...generated.revisions, { attachment_id: attachmentId, created_at: now() }];
    return this.put(userId, { ...generated, revisions, current_attachment_id: attachmentId });
  }
}

/**
 * Publishes a tool file the agent just wrote as the next version of the app made from the newest earlier file of
 * the same name (making that app when nobody has opened the earlier file yet). A file with no earlier namesake
 * starts no app.
 */
export function reviseApp(db: Db, userId: string, attachmentId: string): void {
  const earlier = db
    .prepare(
      `SELECT b.id, b.title FROM attachments a JOIN attachments b
         ON b.user_id = a.user_id AND b.filename = a.filename AND b.id <> a.id
       WHERE a.id = ? AND a.user_id = ? ORDER BY b.created_at DESC, b.rowid DESC LIMIT 1`,
    )
    .get(attachmentId, userId) as Pick<AttachmentRow, 'id' | 'title'> | undefined;
  if (!earlier) return;
  const apps = new GeneratedApps(db);
  const generated = apps.byAttachment(userId, earlier.id) ?? apps.create(userId, earlier, false);
  apps.publish(userId, generated, attachmentId);
}
