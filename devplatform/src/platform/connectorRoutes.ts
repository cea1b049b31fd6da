import type { App } from '../app.ts';
import { Fields, readBytes, readObject, type JsonObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Reply, Router } from '../http/router.ts';
import { randomProof } from '../ids.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { discoverTools } from './mcpDiscovery.ts';
import { requireAgent } from './store.ts';

interface Connector {
  name: string;
  url: string;
  description: string;
  enabled: boolean;
  auth_type: 'none' | 'bearer' | 'oauth';
  oauth_client_id: string;
  bearer_token: string;
  has_oauth_grant: boolean;
}

const NAME = /^[A-Za-z0-9][A-Za-z0-9_-]{0,63}$/;

export function validConnectorName(name: string): boolean {
  return NAME.test(name) && !name.includes('__');
}

export function validConnectorUrl(url: string): boolean {
  if (url.length < 1 || url.length > 512) return false;
  try {
    const parsed = new URL(url);
    return (
      parsed.protocol === 'https:' &&
      parsed.username === '' &&
      parsed.password === '' &&
      parsed.hash === '' &&
      !url.includes('#')
    );
  } catch {
    return false;
  }
}

function wire(connector: Connector) {
  return {
    name: connector.name,
    url: connector.url,
    description: connector.description,
    enabled: connector.enabled,
    auth_type: connector.auth_type,
    oauth_client_id: connector.oauth_client_id,
    has_credentials:
      connector.auth_type === 'bearer'
        ? connector.bearer_token !== ''
        : connector.auth_type === 'oauth'
          ? connector.has_oauth_grant
          : false,
  };
}

/** Applies the members of a create or update body; only the given members change. */
function apply(base: Connector, body: JsonObject): Connector {
  const fields = new Fields(body);
  const next = { ...base };
  const url = fields.optionalString('url');
  if (url !== undefined) {
    if (!validConnectorUrl(url))
      throw problems.invalid('"url" must be an HTTPS address without credentials or fragment.');
    next.url = url;
  }
  const description = fields.optionalString('description', { max: 2000 });
  if (description !== undefined) next.description = description;
  const enabled = fields.optionalBoolean('enabled');
  if (enabled !== undefined) next.enabled = enabled;
  const authType = fields.optionalString('auth_type');
  if (authType !== undefined) {
    if (authType !== 'none' && authType !== 'bearer' && authType !== 'oauth')
      throw problems.invalid('"auth_type" must be none, bearer or oauth.');
    next.auth_type = authType;
  }
  const token = fields.optionalString('bearer_token', { max: 8192 });
  if (token !== undefined) next.bearer_token = token;
  const clientId = fields.optionalString('oauth_client_id', { max: 512 });
  if (clientId !== undefined) next.oauth_client_id = clientId;
  return next;
}

/** Custom connections (MCP servers): stored definitions, a connection test and an authorization round trip. */
export function connectorRoutes(app: App, router: Router): void {
  const store = new Documents<Connector>(app.db, 'mcp-server');
  const grants = new Documents<{ name: string; completion: string }>(app.db, 'mcp-grant');
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const requireConnector = (userId: string, name: string) => {
    const connector = store.get(userId, name);
    if (!connector) throw problems.notFound('mcp.not_found', 'This custom connection does not exist');
    return connector;
  };
  const page = (title: string, content: string): Reply => ({
    body: `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${title}</title></head><body style="font-family:system-ui;padding:3rem"><h1>${title}</h1>${content}</body></html>`,
    headers: { 'Content-Type': 'text/html; charset=utf-8' },
  });

  router.get('/v1/agents/mcp', (ctx) => ({ json: store.list(agentUser(ctx).id).map(wire) }));

  router.post('/v1/agents/mcp', async (ctx) => {
    const user = agentUser(ctx);
    const body = await readObject(ctx.req);
    const fields = new Fields(body);
    const name = fields.string('name');
    if (!validConnectorName(name))
      throw problems.invalid('"name" must be 1 to 64 letters, digits, dashes and single underscores.');
    fields.string('url');
    if (store.get(user.id, name)) throw problems.conflict('mcp.exists', 'A custom connection with this name exists');
    const base: Connector = {
      name,
      url: '',
      description: '',
      enabled: true,
      auth_type: 'none',
      oauth_client_id: '',
      bearer_token: '',
      has_oauth_grant: false,
    };
    return { status: 201, json: wire(store.put(user.id, name, apply(base, body))) };
  });

  router.post('/v1/agents/mcp/test', async (ctx) => {
    agentUser(ctx);
    const body = await readObject(ctx.req);
    new Fields(body).string('url');
    const tried = apply(
      {
        name: 'test',
        url: '',
        description: '',
        enabled: true,
        auth_type: 'none',
        oauth_client_id: '',
        bearer_token: '',
        has_oauth_grant: false,
      },
      body,
    );
    return { json: await discoverTools({ url: tried.url, bearerToken: tried.bearer_token }) };
  });

  router.post('/v1/agents/mcp/oauth/complete', async (ctx) => {
    const user = agentUser(ctx);
    const completion = new Fields(await readObject(ctx.req)).string('completion', { min: 1, max: 128 });
    const grant = grants.list(user.id).find((candidate) => candidate.completion === completion);
    if (!grant) throw problems.notFound('mcp.authorization_not_found', 'This authorization is unknown or already used');
    grants.delete(user.id, completion);
    const connector = requireConnector(user.id, grant.name);
    store.put(user.id, connector.name, { ...connector, has_oauth_grant: true });
    return { json: { name: connector.name } };
  });

  router.patch('/v1/agents/mcp/{name}', async (ctx) => {
    const user = agentUser(ctx);
    const connector = requireConnector(user.id, ctx.params.name!);
    return { json: wire(store.put(user.id, connector.name, apply(connector, await readObject(ctx.req)))) };
  });

  router.delete('/v1/agents/mcp/{name}', (ctx) => {
    const user = agentUser(ctx);
    requireConnector(user.id, ctx.params.name!);
    store.delete(user.id, ctx.params.name!);
    return { status: 204 };
  });

  router.post('/v1/agents/mcp/{name}/test', async (ctx) => {
    const user = agentUser(ctx);
    const connector = requireConnector(user.id, ctx.params.name!);
    return { json: await discoverTools({ url: connector.url, bearerToken: connector.bearer_token }) };
  });

  router.post('/v1/agents/mcp/{name}/oauth', async (ctx) => {
    const user = agentUser(ctx);
    const connector = requireConnector(user.id, ctx.params.name!);
    new Fields(await readObject(ctx.req, true)).optionalString('app_scheme', { min: 1, max: 128 });
    if (connector.auth_type !== 'oauth')
      throw problems.conflict('mcp.not_oauth', 'This connection does not sign in with OAuth');
    const completion = randomProof();
    grants.put(user.id, completion, { name: connector.name, completion });
    const url = new URL('/apps/mcp-authorize', app.origin());
    url.searchParams.set('completion', completion);
    return { json: { authorization_url: url.toString() } };
  });

  // The tool server's sign-in page, played by the development platform. Allowing grants the connection;
  // either answer sends the browser back to the dashboard's Apps page with the outcome in "mcp_oauth".
  router.get('/apps/mcp-authorize', (ctx) => {
    const completion = ctx.url.searchParams.get('completion') ?? '';
    const row = app.db.prepare("SELECT 1 FROM documents WHERE kind = 'mcp-grant' AND id = ?").get(completion);
    if (!row) return { ...page('Authorization not found', '<p>Start again from the app.</p>'), status: 404 };
    return page(
      'Authorize the connection',
      `<form method="post" action="/apps/mcp-authorize"><input type="hidden" name="completion" value="${completion}"><button name="decision" value="allow">Allow</button> <button name="decision" value="deny">Deny</button></form>`,
    );
  });

  router.post('/apps/mcp-authorize', async (ctx) => {
    const form = new URLSearchParams((await readBytes(ctx.req, 4096)).toString('utf8'));
    const completion = form.get('completion') ?? '';
    const row = app.db.prepare("SELECT user_id FROM documents WHERE kind = 'mcp-grant' AND id = ?").get(completion) as
      { user_id: string } | undefined;
    if (!row) return { ...page('Authorization not found', '<p>Start again from the app.</p>'), status: 404 };
    const grant = grants.get(row.user_id, completion)!;
    grants.delete(row.user_id, completion);
    const connector = store.get(row.user_id, grant.name);
    const allowed = form.get('decision') === 'allow' && connector !== undefined;
    if (allowed) store.put(row.user_id, connector.name, { ...connector, has_oauth_grant: true });
    const back = new URL('/apps', app.origin());
    back.searchParams.set('mcp_oauth', allowed ? 'connected' : 'access_denied');
    return { status: 303, headers: { Location: back.toString() } };
  });

  // The dashboard's Apps page, as far as a browser coming back from a sign-in needs it.
  router.get('/apps', (ctx) =>
    ctx.url.searchParams.get('mcp_oauth') === 'connected'
      ? page('Custom connection signed in', '<p>Return to Lumaro. You can close this window.</p>')
      : page('Sign-in did not finish', '<p>Open the custom connection in Lumaro and save it again to retry.</p>'),
  );
}
