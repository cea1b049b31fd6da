import { randomBytes } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { isoAfter, now, sha256Hex } from '../ids.ts';
import { authErrors } from './errors.ts';

export const ONE_TIME_TOKEN_TTL_MS = 10 * 60 * 1000;

/**
 * Mints an e-mail one-time token for a user and returns its token hash, the value a client verifies.
 * Only a digest of the hash is stored.
 */
export function mintOneTimeToken(db: Db, userId: string, kind = 'email'): string {
  const tokenHash = randomBytes(28).toString('hex');
  db.prepare(
    'INSERT INTO one_time_tokens (token_hash, user_id, kind, created_at, expires_at) VALUES (?, ?, ?, ?, ?)',
  ).run(sha256Hex(tokenHash), userId, kind, now(), isoAfter(ONE_TIME_TOKEN_TTL_MS));
  return tokenHash;
}

/** Spends a one-time token; an unknown, used, expired or mistyped one fails with "otp_expired". */
export function consumeOneTimeToken(db: Db, tokenHash: string, kind: string): string {
  return db.transaction(() => {
    const row = db.prepare('SELECT * FROM one_time_tokens WHERE token_hash = ?').get(sha256Hex(tokenHash)) as
      { token_hash: string; user_id: string; kind: string; expires_at: string; used_at: string | null } | undefined;
    const accepted = kind === row?.kind || (kind === 'magiclink' && row?.kind === 'email');
    if (!row || row.used_at || !accepted || Date.parse(row.expires_at) <= Date.now()) throw authErrors.otpExpired();
    db.prepare('UPDATE one_time_tokens SET used_at = ? WHERE token_hash = ?').run(now(), row.token_hash);
    return row.user_id;
  })();
}

/** Whether a token hash is still unspent and unexpired (used to keep answering an approved sign-in). */
export function oneTimeTokenUsable(db: Db, tokenHash: string): boolean {
  const row = db
    .prepare('SELECT used_at, expires_at FROM one_time_tokens WHERE token_hash = ?')
    .get(sha256Hex(tokenHash)) as { used_at: string | null; expires_at: string } | undefined;
  return !!row && !row.used_at && Date.parse(row.expires_at) > Date.now();
}
