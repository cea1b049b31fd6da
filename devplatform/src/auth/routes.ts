import type { App } from '../app.ts';
import { Fields, isObject, readJson } from '../http/body.ts';
import { Problem } from '../http/problem.ts';
import { Router, type Context } from '../http/router.ts';
import { AuthError, authErrors, API_VERSION } from './errors.ts';
import { consumeOneTimeToken } from './oneTimeTokens.ts';
import { forgetDeletedAccount } from '../platform/store.ts';
import type { SignOutScope } from './sessions.ts';
import { findUser, findUserByEmail, passwordMatches, updateUser, userJson } from './users.ts';

const VERSION_HEADER = { 'X-Supabase-Api-Version': API_VERSION };

/** Reads a JSON object body, reporting problems in the authentication service's error shape. */
async function body(ctx: Context): Promise<Fields> {
  let value: unknown;
  try {
    value = await readJson(ctx.req);
  } catch (error) {
    if (error instanceof Problem) throw authErrors.badJson(error.detail || error.title);
    throw error;
  }
  if (!isObject(value)) throw authErrors.badJson('Could not parse request body as JSON: expected an object');
  return new Fields(value);
}

function field<T>(read: () => T): T {
  try {
    return read();
  } catch (error) {
    if (error instanceof Problem) throw authErrors.validation(error.detail);
    throw error;
  }
}

export function bearer(ctx: Context): string | null {
  const header = ctx.req.headers.authorization;
  if (!header) return null;
  const match = /^Bearer\s+(\S+)$/i.exec(header);
  return match ? match[1]! : null;
}

/** The routes of the authentication service, mounted under "/auth/v1". */
export function authRoutes(app: App): Router {
  const router = new Router();
  const signedIn = (ctx: Context) => {
    const token = bearer(ctx);
    if (!token || token === app.settings.publishableKey) throw authErrors.noAuthorization();
    return app.sessions.authenticate(token);
  };

  router.get('/health', () => ({
    json: { name: 'GoTrue', version: 'devplatform', description: 'Local authentication service' },
  }));

  router.get('/settings', () => ({
    json: {
      external: { email: true, phone: false, apple: false },
      disable_signup: false,
      mailer_autoconfirm: true,
      phone_autoconfirm: false,
      sms_provider: '',
      saml_enabled: false,
    },
  }));

  router.post('/token', async (ctx) => {
    const grant = ctx.url.searchParams.get('grant_type');
    const fields = await body(ctx);
    if (grant === 'refresh_token') {
      const token = field(() => fields.string('refresh_token', { min: 1 }));
      return { json: app.sessions.refresh(token), headers: VERSION_HEADER };
    }
    if (grant === 'password') {
      const email = field(() => fields.string('email', { min: 1 }));
      const password = field(() => fields.string('password', { min: 1 }));
      const user = findUserByEmail(app.db, email);
      if (!user || !passwordMatches(password, user.password_hash)) throw authErrors.invalidCredentials();
      return { json: app.sessions.signIn(user), headers: VERSION_HEADER };
    }
    throw authErrors.unsupportedGrant();
  });

  router.post('/verify', async (ctx) => {
    const fields = await body(ctx);
    const type = field(() => fields.string('type', { min: 1 }));
    const tokenHash = field(() => fields.optionalString('token_hash'));
    if (!tokenHash) throw authErrors.validation('Verify requires a token_hash');
    if (!['email', 'magiclink', 'signup'].includes(type))
      throw authErrors.validation(`Verify requires a supported type, got ${type}`);
    const userId = consumeOneTimeToken(app.db, tokenHash, type === 'signup' ? 'email' : type);
    const user = findUser(app.db, userId);
    if (!user) throw authErrors.otpExpired();
    return { json: app.sessions.signIn(user), headers: VERSION_HEADER };
  });

  router.get('/user', (ctx) => ({ json: userJson(signedIn(ctx).user), headers: VERSION_HEADER }));

  router.put('/user', async (ctx) => {
    const { user } = signedIn(ctx);
    const fields = await body(ctx);
    const email = field(() => fields.optionalString('email', { min: 1 }));
    const password = field(() => fields.optionalString('password'));
    const data = fields.raw('data');
    if (data !== undefined && data !== null && !isObject(data)) throw authErrors.validation('"data" must be an object');
    const updated = updateUser(app.db, user.id, {
      email,
      password,
      data: isObject(data) ? (data as Record<string, unknown>) : undefined,
    });
    return { json: userJson(updated), headers: VERSION_HEADER };
  });

  router.post('/logout', (ctx) => {
    const scope = (ctx.url.searchParams.get('scope') ?? 'global') as SignOutScope;
    if (!['local', 'others', 'global'].includes(scope))
      throw authErrors.validation('scope must be local, others or global');
    const { user, sessionId } = signedIn(ctx);
    app.sessions.signOut(user.id, sessionId, scope);
    forgetDeletedAccount(app.db, user.id);
    return { status: 204 };
  });

  return router;
}

/** Every authentication request must carry the publishable key as its `apikey` header (or as a bearer). */
export function checkApiKey(app: App, ctx: Context): void {
  const apikey = ctx.req.headers.apikey;
  const presented = typeof apikey === 'string' ? apikey : ctx.url.searchParams.get('apikey');
  if (presented === null || presented === undefined || presented === '') {
    if (bearer(ctx) === null) throw authErrors.noApiKey();
    return;
  }
  if (presented !== app.settings.publishableKey) throw authErrors.badApiKey();
}

export { AuthError };
