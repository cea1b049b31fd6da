import { createServer as createHttpServer, type IncomingMessage, type Server, type ServerResponse } from 'node:http';
import type { AddressInfo } from 'node:net';
import { AgentRuntime } from './agent/runtime.ts';
import type { App, AppOptions } from './app.ts';
import { AuthError, authErrors, sendAuthError } from './auth/errors.ts';
import { authRoutes, checkApiKey } from './auth/routes.ts';
import { SessionService } from './auth/sessions.ts';
import { openDatabase } from './db/database.ts';
import { loadSettings } from './db/settings.ts';
import { Faults } from './faults.ts';
import { readJson } from './http/body.ts';
import { Problem, sendProblem } from './http/problem.ts';
import { Router, type Context, type Handler, type Reply } from './http/router.ts';
import { accountRoutes } from './platform/accountRoutes.ts';
import { agentRoutes } from './platform/agentRoutes.ts';
import { chatRoutes } from './platform/chatRoutes.ts';
import { configRoutes } from './platform/configRoutes.ts';
import { fileRoutes } from './platform/fileRoutes.ts';
import { searchRoutes } from './platform/searchRoutes.ts';
import { notificationRoutes } from './platform/notifications.ts';
import { permissionRoutes } from './platform/permissions.ts';
import { goalRoutes } from './platform/goalRoutes.ts';
import { ideaRoutes } from './platform/ideaRoutes.ts';
import { jobRoutes, runDueJobs } from './platform/jobRoutes.ts';
import { memoryRoutes } from './platform/memoryRoutes.ts';
import { appRoutes } from './platform/appRoutes.ts';
import { browserRoutes } from './platform/browserRoutes.ts';
import { connectorRoutes } from './platform/connectorRoutes.ts';
import { integrationRoutes } from './platform/integrationRoutes.ts';
import { skillRoutes } from './platform/skillRoutes.ts';
import { desktopSignInRoutes } from './platform/desktopSignIn.ts';
import { EventBus } from './platform/eventBus.ts';
import { runRoutes } from './platform/runRoutes.ts';
import { signInPageRoutes } from './platform/signInPage.ts';
import { streamRoute } from './platform/streamRoute.ts';
import { updateRoutes } from './updates/feed.ts';

export interface ServerConfig {
  host: string;
  port: number;
  dataFile: string;
  testFaults: boolean;
  /** Publishable key for a fresh data file; an existing file keeps its own. */
  publishableKey?: string;
  options?: Partial<AppOptions>;
}

export const DEFAULT_OPTIONS: AppOptions = {
  accessTokenTtl: 3600,
  stepMs: 40,
  approvalTtlMs: 10 * 60 * 1000,
  provisionMs: 1500,
  deletionMs: 2000,
  signInRequestTtlMs: 10 * 60 * 1000,
  keepAliveMs: 15_000,
};

export interface RunningServer {
  app: App;
  url: string;
  /** Every route served, as "METHOD /path". */
  routes: string[];
  close(): Promise<void>;
}

const CORS_HEADERS = {
  'Access-Control-Allow-Origin': '*',
  'Access-Control-Allow-Methods': 'GET, POST, PUT, PATCH, DELETE, OPTIONS',
  'Access-Control-Allow-Headers':
    'authorization, apikey, content-type, accept, accept-language, if-match, x-client-info, x-supabase-api-version',
  'Access-Control-Expose-Headers': 'etag, x-supabase-api-version',
  'Access-Control-Max-Age': '600',
};

function send(res: ServerResponse, reply: Reply, head: boolean): void {
  const status = reply.status ?? 200;
  const headers: Record<string, string | number> = { 'Cache-Control': 'no-store', ...reply.headers };
  let body: Buffer | null = null;
  if (reply.json !== undefined) {
    body = Buffer.from(JSON.stringify(reply.json));
    headers['Content-Type'] ??= 'application/json';
  } else if (reply.body !== undefined) {
    body = Buffer.isBuffer(reply.body) ? reply.body : Buffer.from(reply.body);
  }
  if (status === 204 || body === null) {
    res.writeHead(status, headers);
    res.end();
    return;
  }
  headers['Content-Length'] = body.length;
  res.writeHead(status, headers);
  res.end(head ? undefined : body);
}

function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

/** Starts the development platform: the authentication service under /auth/v1 and the platform beside it. */
export async function startServer(config: ServerConfig): Promise<RunningServer> {
  const options: AppOptions = { ...DEFAULT_OPTIONS, ...config.options };
  const db = openDatabase(config.dataFile);
  const settings = loadSettings(db, config.publishableKey);
  let origin = `http://${config.host}:${config.port}`;
  const bus = new EventBus();
  const runtime = new AgentRuntime(db, bus, { stepMs: options.stepMs, approvalTtlMs: options.approvalTtlMs });
  runtime.recover();
  const app: App = {
    db,
    settings,
    bus,
    runtime,
    sessions: new SessionService(db, {
      jwtSecret: settings.jwtSecret,
      issuer: () => `${origin}/auth/v1`,
      accessTokenTtl: options.accessTokenTtl,
    }),
    faults: config.testFaults ? new Faults() : null,
    options,
    streams: new Set(),
    origin: () => origin,
  };

  const auth = authRoutes(app);
  const platform = new Router();
  const control = new Router();
  platform.get('/', () => ({
    body: '<!doctype html><meta charset="utf-8"><title>Lumaro development platform</title><h1>Lumaro development platform</h1><p>Running.</p>',
    headers: { 'Content-Type': 'text/html; charset=utf-8' },
  }));
  desktopSignInRoutes(app, platform);
  signInPageRoutes(app, platform);
  accountRoutes(app, platform);
  agentRoutes(app, platform, app.faults ? control : null);
  chatRoutes(app, platform);
  configRoutes(app, platform);
  fileRoutes(app, platform);
  searchRoutes(app, platform);
  notificationRoutes(app, platform);
  permissionRoutes(app, platform);
  memoryRoutes(app, platform);
  goalRoutes(app, platform);
  ideaRoutes(app, platform);
  jobRoutes(app, platform);
  appRoutes(app, platform);
  integrationRoutes(app, platform);
  connectorRoutes(app, platform);
  skillRoutes(app, platform);
  browserRoutes(app, platform);
  runRoutes(app, platform);
  streamRoute(app, platform);
  updateRoutes(app, platform, app.faults ? control : null);
  if (app.faults) {
    const faults = app.faults;
    control.get('/__dev/faults', () => ({ json: faults.snapshot() }));
    control.put('/__dev/faults', async (ctx) => ({ json: faults.configure(await readJson(ctx.req)) }));
    control.get('/__dev/drips', () => ({ json: faults.dripCounts() }));
    control.get('/__dev/holds', () => ({ json: { held: faults.heldCount() } }));
    control.delete('/__dev/holds', () => {
      faults.release();
      return { status: 204 };
    });
    control.delete('/__dev/faults', () => {
      faults.reset();
      return { status: 204 };
    });
  }

  const dispatch = async (req: IncomingMessage, res: ServerResponse): Promise<void> => {
    let url: URL;
    try {
      url = new URL(req.url ?? '/', origin);
    } catch {
      return sendProblem(res, new Problem(400, 'request.invalid_target', 'The request address is malformed'), '/');
    }
    const method = (req.method ?? 'GET').toUpperCase();
    const isAuth = url.pathname === '/auth/v1' || url.pathname.startsWith('/auth/v1/');
    const fail = (error: unknown) => {
      if (isAuth) {
        if (error instanceof AuthError) return sendAuthError(res, error);
        if (error instanceof Problem)
          return sendAuthError(res, new AuthError(error.status, error.code, error.detail || error.title));
      } else if (error instanceof Problem) {
        return sendProblem(res, error, url.pathname);
      }
      process.stderr.write(
        `unexpected failure on ${method} ${url.pathname}: ${(error as Error)?.message ?? String(error)}\n`,
      );
      if (isAuth) return sendAuthError(res, new AuthError(500, 'unexpected_failure', 'Unexpected failure'));
      return sendProblem(res, new Problem(500, 'server.error', 'The platform failed unexpectedly'), url.pathname);
    };
    try {
      for (const [name, value] of Object.entries(CORS_HEADERS)) res.setHeader(name, value);
      if (method === 'OPTIONS') {
        res.writeHead(204);
        res.end();
        return;
      }
      const controlMatch = control.match(method, url.pathname);
      if (controlMatch.kind === 'found') {
        const reply = await controlMatch.handler({ req, res, url, params: controlMatch.params });
        if (reply) send(res, reply, false);
        return;
      }
      if (app.faults) {
        const latency = app.faults.latencyMs();
        if (latency > 0) await delay(latency);
        await app.faults.hold(method, url.pathname);
        if (app.faults.stalls(method, url.pathname)) {
          // A stalled answer: nothing is sent until the client gives up.
          await new Promise<void>((resolve) => req.socket.once('close', resolve));
          return;
        }
        const drip = app.faults.drip(method, url.pathname);
        if (drip) {
          req.resume();
          await app.faults.serveDrip(req, res, drip);
          return;
        }
        const status = app.faults.takeStatus(method, url.pathname);
        if (status !== null) {
          req.resume();
          const title = status === 429 ? 'Too many requests' : 'The platform is temporarily unavailable';
          const headers: Record<string, string> = status === 429 ? { 'Retry-After': '1' } : {};
          throw new Problem(
            status,
            status === 429 ? 'rate_limited' : 'service.unavailable',
            title,
            'Injected by a test fault switch.',
            headers,
          );
        }
      }
      let handler: Handler;
      let params: Record<string, string>;
      if (isAuth) {
        const path = url.pathname.slice('/auth/v1'.length) || '/';
        const match = auth.match(method, path);
        if (match.kind !== 'found')
          throw match.kind === 'method' ? authErrors.methodNotAllowed() : authErrors.notFound();
        checkApiKey(app, { req, res, url, params: {} });
        handler = match.handler;
        params = match.params;
      } else {
        const match = platform.match(method, url.pathname);
        if (match.kind === 'none') throw new Problem(404, 'route.not_found', 'There is nothing at this address');
        if (match.kind === 'method') {
          throw new Problem(
            405,
            'method.not_allowed',
            'This method is not allowed here',
            `Allowed: ${match.allowed.join(', ')}.`,
            {
              Allow: match.allowed.join(', '),
            },
          );
        }
        handler = match.handler;
        params = match.params;
      }
      const ctx: Context = { req, res, url, params };
      const reply = await handler(ctx);
      if (reply) send(res, reply, method === 'HEAD');
    } catch (error) {
      fail(error);
    }
  };

  const server: Server = createHttpServer((req, res) => {
    dispatch(req, res).catch((error: unknown) => {
      // Last resort: a failure while answering a failure. The connection is dropped, the server carries on.
      process.stderr.write(`failed to answer ${req.method} request: ${(error as Error)?.message ?? String(error)}\n`);
      res.destroy();
    });
  });
  await new Promise<void>((resolve, reject) => {
    server.once('error', reject);
    server.listen(config.port, config.host, () => {
      server.off('error', reject);
      resolve();
    });
  });
  const address = server.address() as AddressInfo;
  origin = `http://${config.host}:${address.port}`;

  const scheduler = setInterval(() => {
    try {
      runDueJobs(app);
    } catch (error) {
      process.stderr.write(`scheduled jobs failed: ${(error as Error).message}\n`);
    }
  }, 1000);
  scheduler.unref();

  let closing: Promise<void> | null = null;
  return {
    app,
    url: origin,
    routes: [...platform.list(), ...auth.list().map((route) => route.replace(' /', ' /auth/v1/')), ...control.list()],
    close() {
      closing ??= (async () => {
        clearInterval(scheduler);
        for (const end of [...app.streams]) end();
        await runtime.close();
        await new Promise<void>((resolve) => {
          server.close(() => resolve());
          server.closeAllConnections();
        });
        db.close();
      })();
      return closing;
    },
  };
}
