import { randomInt } from 'node:crypto';
import type { App } from '../app.ts';
import { mintOneTimeToken, oneTimeTokenUsable } from '../auth/oneTimeTokens.ts';
import { findOrCreateUser } from '../auth/users.ts';
import type { Db } from '../db/database.ts';
import { Fields, readObject } from '../http/body.ts';
import { Problem, problems } from '../http/problem.ts';
import type { Router } from '../http/router.ts';
import { isoAfter, now, randomProof, sha256Base64Url } from '../ids.ts';

/** The application's URL scheme (its bundle identifier) and the sign-in return address on it. */
export const APP_SCHEME = 'app.lumaro.desktop';

const PROOF = /^[A-Za-z0-9_-]+$/;
const CODE_ALPHABET = 'ABCDEFGHJKLMNPQRSTUVWXYZ23456789';

export interface DesktopRequestRow {
  id: string;
  challenge: string;
  state: string;
  verification_code: string;
  status: 'pending' | 'approved' | 'denied';
  user_id: string | null;
  token_hash: string | null;
  created_at: string;
  expires_at: string;
}

export function isProof(value: string, min: number, max: number): boolean {
  return value.length >= min && value.length <= max && PROOF.test(value);
}

function verificationCode(): string {
  const pick = () => Array.from({ length: 4 }, () => CODE_ALPHABET[randomInt(CODE_ALPHABET.length)]).join('');
  return `${pick()}-${pick()}`;
}

export function findDesktopRequest(db: Db, id: string): DesktopRequestRow | undefined {
  return db.prepare('SELECT * FROM desktop_requests WHERE id = ?').get(id) as DesktopRequestRow | undefined;
}

export function isExpired(row: DesktopRequestRow): boolean {
  return Date.parse(row.expires_at) <= Date.now();
}

export function authorizeUrl(origin: string, requestId: string): string {
  const url = new URL('/desktop/sign-in', origin);
  url.searchParams.set('request', requestId);
  return url.toString();
}

export function callbackUrl(row: DesktopRequestRow): string {
  const query = new URLSearchParams({ request: row.id, state: row.state });
  return `${APP_SCHEME}://auth/complete?${query.toString()}`;
}

/** Records the browser's decision. Approving signs the e-mail address in (creating the user) and mints the token. */
export function decide(
  db: Db,
  row: DesktopRequestRow,
  decision: 'approve' | 'decline',
  email: string,
): DesktopRequestRow {
  return db.transaction(() => {
    if (decision === 'decline') {
      db.prepare("UPDATE desktop_requests SET status = 'denied' WHERE id = ?").run(row.id);
    } else {
      const user = findOrCreateUser(db, email);
      const tokenHash = mintOneTimeToken(db, user.id, 'email');
      db.prepare("UPDATE desktop_requests SET status = 'approved', user_id = ?, token_hash = ? WHERE id = ?").run(
        user.id,
        tokenHash,
        row.id,
      );
    }
    return findDesktopRequest(db, row.id)!;
  })();
}

/** Public routes of the desktop sign-in: client configuration, request creation and the proof-key exchange. */
export function desktopSignInRoutes(app: App, router: Router): void {
  router.get('/v1/client/configuration', () => ({
    json: { dashboard_url: `${app.origin()}/`, signups_enabled: true },
  }));
  router.get('/v1/signups', () => ({ json: { enabled: true } }));

  router.post('/v1/client/auth/requests', async (ctx) => {
    const fields = new Fields(await readObject(ctx.req));
    const challenge = fields.string('challenge');
    const state = fields.string('state');
    if (!isProof(challenge, 43, 43))
      throw problems.invalid('"challenge" must be an S256 challenge of 43 base64url characters.');
    if (!isProof(state, 43, 128)) throw problems.invalid('"state" must be 43 to 128 base64url characters.');
    const method = fields.optionalString('challenge_method');
    if (method !== undefined && method !== 'S256') throw problems.invalid('"challenge_method" must be S256.');
    const row: DesktopRequestRow = {
      id: randomProof(),
      challenge,
      state,
      verification_code: verificationCode(),
      status: 'pending',
      user_id: null,
      token_hash: null,
      created_at: now(),
      expires_at: isoAfter(app.options.signInRequestTtlMs),
    };
    app.db
      .prepare(
        `INSERT INTO desktop_requests (id, challenge, state, verification_code, status, created_at, expires_at)
         VALUES (@id, @challenge, @state, @verification_code, @status, @created_at, @expires_at)`,
      )
      .run(row);
    return {
      status: 201,
      json: {
        request_id: row.id,
        authorize_url: authorizeUrl(app.origin(), row.id),
        expires_at: row.expires_at,
        verification_code: row.verification_code,
      },
    };
  });

  router.post('/v1/client/auth/requests/{request_id}/exchange', async (ctx) => {
    const requestId = ctx.params.request_id!;
    const fields = new Fields(await readObject(ctx.req));
    const verifier = fields.string('verifier');
    if (!isProof(requestId, 43, 43))
      throw problems.invalid('The sign-in request identifier must be 43 base64url characters.');
    if (!isProof(verifier, 43, 128)) throw problems.invalid('"verifier" must be 43 to 128 base64url characters.');
    const row = findDesktopRequest(app.db, requestId);
    if (!row) throw problems.notFound('auth_request.not_found', 'This sign-in request does not exist');
    if (sha256Base64Url(verifier) !== row.challenge) {
      throw new Problem(400, 'auth_request.verifier_mismatch', 'The proof key does not match this sign-in request');
    }
    if (row.status === 'denied') return { json: { status: 'denied' } };
    if (row.status === 'approved') {
      if (row.token_hash && oneTimeTokenUsable(app.db, row.token_hash)) {
        return { json: { status: 'approved', token_hash: row.token_hash } };
      }
      return { json: { status: 'expired' } };
    }
    return { json: { status: isExpired(row) ? 'expired' : 'pending' } };
  });
}
