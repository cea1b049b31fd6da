import { randomBytes, scryptSync, timingSafeEqual } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { now, uuid } from '../ids.ts';
import { authErrors } from './errors.ts';

export interface UserRow {
  id: string;
  email: string;
  password_hash: string | null;
  user_metadata: string;
  app_metadata: string;
  email_confirmed_at: string | null;
  last_sign_in_at: string | null;
  created_at: string;
  updated_at: string;
}

export function normaliseEmail(email: string): string {
  return email.trim().toLowerCase();
}

export function isEmail(email: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(email) && email.length <= 254;
}

export function findUser(db: Db, id: string): UserRow | undefined {
  return db.prepare('SELECT * FROM users WHERE id = ?').get(id) as UserRow | undefined;
}

export function findUserByEmail(db: Db, email: string): UserRow | undefined {
  return db.prepare('SELECT * FROM users WHERE email = ?').get(normaliseEmail(email)) as UserRow | undefined;
}

/** The user with this address, created (already confirmed) when it does not exist yet. */
export function findOrCreateUser(db: Db, email: string): UserRow {
  const existing = findUserByEmail(db, email);
  if (existing) return existing;
  const at = now();
  const id = uuid();
  db.prepare(
    `INSERT INTO users (id, email, user_metadata, app_metadata, email_confirmed_at, created_at, updated_at)
     VALUES (?, ?, '{}', ?, ?, ?, ?)`,
  ).run(id, normaliseEmail(email), JSON.stringify({ provider: 'email', providers: ['email'] }), at, at, at);
  return findUser(db, id)!;
}

export function hashPassword(password: string): string {
  const salt = randomBytes(16);
  const key = scryptSync(password, salt, 32);
  return `scrypt$${salt.toString('base64url')}$${key.toString('base64url')}`;
}

export function passwordMatches(password: string, stored: string | null): boolean {
  if (!stored) return false;
  const [scheme, salt, key] = stored.split('$');
  if (scheme !== 'scrypt' || !salt || !key) return false;
  const expected = Buffer.from(key, 'base64url');
  const actual = scryptSync(password, Buffer.from(salt, 'base64url'), expected.length);
  return timingSafeEqual(expected, actual);
}

export interface UserChanges {
  email?: string;
  password?: string;
  data?: Record<string, unknown>;
}

/** Applies a user update. E-mail changes take effect at once (this service confirms addresses itself). */
export function updateUser(db: Db, id: string, changes: UserChanges): UserRow {
  const user = findUser(db, id);
  if (!user) throw authErrors.sessionNotFound();
  const at = now();
  if (changes.email !== undefined) {
    const email = normaliseEmail(changes.email);
    if (!isEmail(email)) throw authErrors.validation('Unable to validate email address: invalid format');
    const other = findUserByEmail(db, email);
    if (other && other.id !== id) throw authErrors.emailExists();
    db.prepare('UPDATE users SET email = ?, email_confirmed_at = ?, updated_at = ? WHERE id = ?').run(
      email,
      at,
      at,
      id,
    );
  }
  if (changes.password !== undefined) {
    if (changes.password.length < 6) throw authErrors.weakPassword();
    db.prepare('UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?').run(
      hashPassword(changes.password),
      at,
      id,
    );
  }
  if (changes.data !== undefined) {
    const merged = { ...JSON.parse(user.user_metadata), ...changes.data };
    for (const [key, value] of Object.entries(changes.data)) if (value === null) delete merged[key];
    db.prepare('UPDATE users SET user_metadata = ?, updated_at = ? WHERE id = ?').run(JSON.stringify(merged), at, id);
  }
  return findUser(db, id)!;
}

/** The user record in the authentication service's JSON form. */
export function userJson(user: UserRow): Record<string, unknown> {
  const identityId = user.id;
  return {
    id: user.id,
    aud: 'authenticated',
    role: 'authenticated',
    email: user.email,
    email_confirmed_at: user.email_confirmed_at,
    confirmed_at: user.email_confirmed_at,
    phone: '',
    last_sign_in_at: user.last_sign_in_at,
    app_metadata: JSON.parse(user.app_metadata),
    user_metadata: JSON.parse(user.user_metadata),
    identities: [
      {
        identity_id: identityId,
        id: user.id,
        user_id: user.id,
        identity_data: { email: user.email, email_verified: true, sub: user.id },
        provider: 'email',
        email: user.email,
        last_sign_in_at: user.last_sign_in_at,
        created_at: user.created_at,
        updated_at: user.updated_at,
      },
    ],
    created_at: user.created_at,
    updated_at: user.updated_at,
    is_anonymous: false,
  };
}
