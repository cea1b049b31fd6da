import { randomBytes } from 'node:crypto';
import type { Db } from './database.ts';
import { newMinisignKey } from '../updates/minisign.ts';

/** Settings kept in the data file: created once for a fresh file, then read back on every start. */
export interface Settings {
  /** HMAC key that signs access tokens. */
  jwtSecret: string;
  /** The publishable key clients send as the `apikey` header. */
  publishableKey: string;
  /** The Ed25519 key that signs update archives (JSON text, see updates/minisign.ts). */
  updateKey: string;
}

function read(db: Db, key: string): string | undefined {
  const row = db.prepare('SELECT value FROM settings WHERE key = ?').get(key) as { value: string } | undefined;
  return row?.value;
}

function ensure(db: Db, key: string, make: () => string): string {
  const existing = read(db, key);
  if (existing !== undefined) return existing;
  const value = make();
  db.prepare('INSERT INTO settings (key, value) VALUES (?, ?)').run(key, value);
  return value;
}

/**
 * Loads the settings, generating the missing ones. `preferredPublishableKey` seeds the publishable key of a fresh
 * data file (it must match what the client build carries); without it a random key is made.
 */
export function loadSettings(db: Db, preferredPublishableKey?: string): Settings {
  return db.transaction(() => ({
    jwtSecret: ensure(db, 'jwt_secret', () => randomBytes(48).toString('base64url')),
    publishableKey: ensure(
      db,
      'publishable_key',
      () => preferredPublishableKey ?? `sb_publishable_${randomBytes(24).toString('base64url')}`,
    ),
    updateKey: ensure(db, 'update_signing_key', newMinisignKey),
  }))();
}
