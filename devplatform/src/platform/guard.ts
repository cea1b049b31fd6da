import type { App } from '../app.ts';
import { AuthError } from '../auth/errors.ts';
import { bearer } from '../auth/routes.ts';
import type { UserRow } from '../auth/users.ts';
import { problems } from '../http/problem.ts';
import type { Context } from '../http/router.ts';

/** The signed-in user of a platform request, from its bearer access token; otherwise a 401 problem. */
export function requireUser(app: App, ctx: Context): UserRow {
  const token = bearer(ctx);
  if (!token) throw problems.unauthorized('A bearer access token is required.');
  try {
    return app.sessions.authenticate(token).user;
  } catch (error) {
    if (error instanceof AuthError) {
      throw problems.unauthorized(
        error.code === 'session_not_found'
          ? 'The session of this access token has ended.'
          : 'The access token is invalid or expired.',
      );
    }
    throw error;
  }
}
