import { randomBytes } from 'node:crypto';
import type { Db } from '../db/database.ts';
import { now, sha256Hex, uuid } from '../ids.ts';
import { authErrors } from './errors.ts';
import { signToken, verifyToken } from './jwt.ts';
import { findUser, userJson, type UserRow } from './users.ts';

export interface SessionConfig {
  jwtSecret: string;
  issuer: () => string;
  /** Lifetime of an access token in seconds. */
  accessTokenTtl: number;
}

interface RefreshRow {
  token_hash: string;
  session_id: string;
  revoked: number;
}

interface SessionRow {
  id: string;
  user_id: string;
  ended_at: string | null;
}

export type SignOutScope = 'local' | 'others' | 'global';

/** Sessions, rotating refresh tokens and signed access tokens of the authentication service. */
export class SessionService {
  constructor(
    private readonly db: Db,
    private readonly config: SessionConfig,
  ) {}

  /** Starts a new session for the user and returns the session document the client library stores. */
  signIn(user: UserRow): Record<string, unknown> {
    const sessionId = uuid();
    const at = now();
    this.db.transaction(() => {
      this.db
        .prepare('INSERT INTO auth_sessions (id, user_id, created_at) VALUES (?, ?, ?)')
        .run(sessionId, user.id, at);
      this.db.prepare('UPDATE users SET last_sign_in_at = ? WHERE id = ?').run(at, user.id);
    })();
    return this.issue(findUser(this.db, user.id)!, sessionId);
  }

  /** The refresh-token grant: the presented token is spent and a new pair is issued for the same session. */
  refresh(refreshToken: string): Record<string, unknown> {
    const outcome = this.db.transaction(() => {
      const row = this.db.prepare('SELECT * FROM refresh_tokens WHERE token_hash = ?').get(sha256Hex(refreshToken)) as
        RefreshRow | undefined;
      if (!row) return { kind: 'unknown' as const };
      const session = this.session(row.session_id);
      if (!session || session.ended_at) return { kind: 'unknown' as const };
      if (row.revoked) {
        // A spent token presented again means it leaked or was replayed: end the whole session.
        this.endSession(session.id);
        return { kind: 'reused' as const };
      }
      this.db.prepare('UPDATE refresh_tokens SET revoked = 1 WHERE token_hash = ?').run(row.token_hash);
      const user = findUser(this.db, session.user_id);
      if (!user) return { kind: 'unknown' as const };
      return { kind: 'issued' as const, session: this.issue(user, session.id) };
    })();
    // Errors are raised only after the transaction has committed, so that ending a replayed session sticks.
    if (outcome.kind === 'reused') throw authErrors.refreshReused();
    if (outcome.kind === 'unknown') throw authErrors.refreshNotFound();
    return outcome.session;
  }

  /** Checks an access token and that its session is still open. */
  authenticate(token: string): { user: UserRow; sessionId: string } {
    const check = verifyToken(token, this.config.jwtSecret);
    if (!check.ok) {
      throw authErrors.badJwt(check.reason === 'expired' ? 'token is expired' : 'unable to parse or verify signature');
    }
    const session = this.session(check.claims.session_id);
    if (!session || session.ended_at || session.user_id !== check.claims.sub) throw authErrors.sessionNotFound();
    const user = findUser(this.db, session.user_id);
    if (!user) throw authErrors.sessionNotFound();
    return { user, sessionId: session.id };
  }

  signOut(userId: string, sessionId: string, scope: SignOutScope): void {
    const at = now();
    if (scope === 'local') {
      this.endSession(sessionId);
    } else if (scope === 'others') {
      this.db
        .prepare('UPDATE auth_sessions SET ended_at = ? WHERE user_id = ? AND id <> ? AND ended_at IS NULL')
        .run(at, userId, sessionId);
    } else {
      this.db.prepare('UPDATE auth_sessions SET ended_at = ? WHERE user_id = ? AND ended_at IS NULL').run(at, userId);
    }
  }

  /** Number of open sessions of a user. */
  openSessions(userId: string): number {
    const row = this.db
      .prepare('SELECT COUNT(*) AS n FROM auth_sessions WHERE user_id = ? AND ended_at IS NULL')
      .get(userId) as { n: number };
    return row.n;
  }

  private endSession(sessionId: string): void {
    this.db.prepare('UPDATE auth_sessions SET ended_at = ? WHERE id = ? AND ended_at IS NULL').run(now(), sessionId);
  }

  private session(id: string): SessionRow | undefined {
    return this.db.prepare('SELECT id, user_id, ended_at FROM auth_sessions WHERE id = ?').get(id) as
      SessionRow | undefined;
  }

  private issue(user: UserRow, sessionId: string): Record<string, unknown> {
    const refreshToken = randomBytes(24).toString('base64url');
    this.db
      .prepare('INSERT INTO refresh_tokens (token_hash, session_id, created_at) VALUES (?, ?, ?)')
      .run(sha256Hex(refreshToken), sessionId, now());
    const iat = Math.floor(Date.now() / 1000);
    // Rounded up, so that a token is good for at least its full lifetime whatever the fraction of the second.
    const exp = Math.ceil(Date.now() / 1000) + this.config.accessTokenTtl;
    const accessToken = signToken(
      {
        iss: this.config.issuer(),
        sub: user.id,
        aud: 'authenticated',
        exp,
        iat,
        email: user.email,
        role: 'authenticated',
        session_id: sessionId,
        aal: 'aal1',
        is_anonymous: false,
        user_metadata: JSON.parse(user.user_metadata),
        app_metadata: JSON.parse(user.app_metadata),
      },
      this.config.jwtSecret,
    );
    return {
      access_token: accessToken,
      token_type: 'bearer',
      expires_in: this.config.accessTokenTtl,
      expires_at: exp,
      refresh_token: refreshToken,
      user: userJson(user),
    };
  }
}
