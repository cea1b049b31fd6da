import type { App } from '../app.ts';
import { findUser } from '../auth/users.ts';
import { Fields, queryInt, readBytes, readObject } from '../http/body.ts';
import { problems } from '../http/problem.ts';
import type { Reply, Router } from '../http/router.ts';
import { newId, now } from '../ids.ts';
import { appLogo } from './appLogos.ts';
import { Documents } from './documents.ts';
import { requireUser } from './guard.ts';
import { requireAgent } from './store.ts';

interface CatalogueApp {
  slug: string;
  name: string;
  description: string;
  categories: { slug: string; name: string }[];
  tools: { slug: string; name: string; description: string; scopes: string[]; no_auth: boolean; category: string }[];
}

const CATEGORIES = {
  communication: { slug: 'communication', name: 'Communication' },
  productivity: { slug: 'productivity', name: 'Productivity' },
  developer: { slug: 'developer-tools', name: 'Developer tools' },
};

/** The integration catalogue of the development platform. */
export const CATALOGUE: CatalogueApp[] = [
  {
    slug: 'gmail',
    name: 'Gmail',
    description: 'Read, draft and send e-mail.',
    categories: [CATEGORIES.communication],
    tools: [
      {
        slug: 'GMAIL_SEND_EMAIL',
        name: 'Send email',
        description: 'Send an e-mail.',
        scopes: ['gmail.send'],
        no_auth: false,
        category: 'send',
      },
      {
        slug: 'GMAIL_FETCH_EMAILS',
        name: 'Fetch emails',
        description: 'List recent e-mail.',
        scopes: ['gmail.readonly'],
        no_auth: false,
        category: 'read',
      },
    ],
  },
  {
    slug: 'googlecalendar',
    name: 'Google Calendar',
    description: 'See and plan your events.',
    categories: [CATEGORIES.productivity],
    tools: [
      {
        slug: 'GOOGLECALENDAR_CREATE_EVENT',
        name: 'Create event',
        description: 'Add an event.',
        scopes: ['calendar.events'],
        no_auth: false,
        category: 'write',
      },
      {
        slug: 'GOOGLECALENDAR_FIND_EVENT',
        name: 'Find event',
        description: 'Search events.',
        scopes: ['calendar.readonly'],
        no_auth: false,
        category: 'read',
      },
    ],
  },
  {
    slug: 'github',
    name: 'GitHub',
    description: 'Work with repositories and issues.',
    categories: [CATEGORIES.developer],
    tools: [
      {
        slug: 'GITHUB_CREATE_ISSUE',
        name: 'Create issue',
        description: 'Open an issue.',
        scopes: ['repo'],
        no_auth: false,
        category: 'write',
      },
    ],
  },
];

interface Account {
  id: string;
  label: string;
  status: string;
  is_default: boolean;
}

interface Installation {
  slug: string;
  installed: boolean;
  enabled: boolean;
  accounts: Account[];
}

interface PendingConnection {
  id: string;
  slug: string;
  created_at: string;
}

function escape(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function page(status: number, title: string, content: string): Reply {
  return {
    status,
    body: `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escape(title)}</title></head><body style="font-family:system-ui;padding:3rem"><h1>${escape(title)}</h1>${content}</body></html>`,
    headers: { 'Content-Type': 'text/html; charset=utf-8' },
  };
}

/** The app catalogue: browsing, connecting accounts through a browser page, enabling and removing apps. */
export function integrationRoutes(app: App, router: Router): void {
  const installs = new Documents<Installation>(app.db, 'integration');
  const pending = new Documents<PendingConnection>(app.db, 'integration-connection');
  const agentUser = (ctx: Parameters<typeof requireUser>[1]) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    return user;
  };
  const catalogue = (slug: string) => {
    const found = CATALOGUE.find((entry) => entry.slug === slug);
    if (!found) throw problems.notFound('integration.not_found', 'This app does not exist');
    return found;
  };
  const installation = (userId: string, slug: string): Installation =>
    installs.get(userId, slug) ?? { slug, installed: false, enabled: false, accounts: [] };
  const appWire = (userId: string, entry: CatalogueApp) => {
    const state = installation(userId, entry.slug);
    const active = state.accounts.filter((account) => account.status === 'ACTIVE');
    const primary = active.find((account) => account.is_default) ?? active[0];
    return {
      slug: entry.slug,
      name: entry.name,
      description: entry.description,
      logo: appLogo(entry.slug, entry.name),
      categories: entry.categories,
      tools_count: entry.tools.length,
      auth_schemes: ['OAUTH2'],
      connected: active.length > 0,
      connected_account_id: primary?.id ?? null,
      installed: state.installed,
      enabled: state.enabled,
    };
  };
  const slugOf = (fields: Fields) => catalogue(fields.string('slug', { min: 1 })).slug;

  router.get('/v1/agents/integrations', (ctx) => {
    const user = agentUser(ctx);
    const query = ctx.url.searchParams;
    const category = query.get('category') || null;
    const search = (query.get('search') ?? '').trim().toLowerCase();
    const limit = queryInt(query, 'limit', 50, 1, 100);
    const cursor = query.get('cursor');
    if (cursor && !/^\d+$/.test(cursor)) throw problems.invalid('"cursor" is not a cursor of this list.');
    const start = cursor ? Number(cursor) : 0;
    const matching = CATALOGUE.filter(
      (entry) =>
        (category === null || entry.categories.some((c) => c.slug === category)) &&
        (search === '' || `${entry.slug} ${entry.name} ${entry.description}`.toLowerCase().includes(search)),
    );
    const items = matching.slice(start, start + limit).map((entry) => appWire(user.id, entry));
    return {
      json: {
        items,
        next_cursor: start + limit < matching.length ? String(start + limit) : null,
        total: matching.length,
      },
    };
  });

  router.get('/v1/agents/integrations/connected', (ctx) => {
    const user = agentUser(ctx);
    return { json: CATALOGUE.map((entry) => appWire(user.id, entry)).filter((entry) => entry.installed) };
  });

  router.get('/v1/agents/integrations/categories', (ctx) => {
    agentUser(ctx);
    return { json: Object.values(CATEGORIES) };
  });

  router.get('/v1/agents/integrations/{slug}', (ctx) => {
    const user = agentUser(ctx);
    const entry = catalogue(ctx.params.slug!);
    const state = installation(user.id, entry.slug);
    return {
      json: {
        ...appWire(user.id, entry),
        tools: entry.tools,
        scopes: [...new Set(entry.tools.flatMap((tool) => tool.scopes))],
        accounts: state.accounts.map((account) => ({ ...account, toolkit: entry.slug })),
      },
    };
  });

  router.post('/v1/agents/integrations/connect', async (ctx) => {
    const user = agentUser(ctx);
    const slug = slugOf(new Fields(await readObject(ctx.req)));
    const connection: PendingConnection = { id: newId('conn'), slug, created_at: now() };
    pending.put(user.id, connection.id, connection);
    return { json: { redirect_url: `${app.origin()}/apps/connect?connection=${connection.id}` } };
  });

  router.post('/v1/agents/integrations/disconnect', async (ctx) => {
    const user = agentUser(ctx);
    const accountId = new Fields(await readObject(ctx.req)).string('connected_account_id', { min: 1 });
    const state = installs
      .list(user.id)
      .find((candidate) => candidate.accounts.some((account) => account.id === accountId));
    if (!state) throw problems.notFound('integration.account_not_found', 'This account does not exist');
    const accounts = state.accounts.filter((account) => account.id !== accountId);
    if (accounts.length > 0 && !accounts.some((account) => account.is_default))
      accounts[0] = { ...accounts[0]!, is_default: true };
    installs.put(user.id, state.slug, { ...state, accounts });
    return { status: 204 };
  });

  router.post('/v1/agents/integrations/enabled', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const slug = slugOf(fields);
    const enabled = fields.boolean('enabled');
    const state = installation(user.id, slug);
    if (!state.installed) throw problems.conflict('integration.not_installed', 'This app is not connected');
    installs.put(user.id, slug, { ...state, enabled });
    return { status: 204 };
  });

  router.post('/v1/agents/integrations/accounts/default', async (ctx) => {
    const user = agentUser(ctx);
    const fields = new Fields(await readObject(ctx.req));
    const slug = slugOf(fields);
    const accountId = fields.string('connected_account_id', { min: 1 });
    const state = installation(user.id, slug);
    if (!state.accounts.some((account) => account.id === accountId))
      throw problems.notFound('integration.account_not_found', 'This account does not exist');
    installs.put(user.id, slug, {
      ...state,
      accounts: state.accounts.map((account) => ({ ...account, is_default: account.id === accountId })),
    });
    return { status: 204 };
  });

  router.post('/v1/agents/integrations/uninstall', async (ctx) => {
    const user = agentUser(ctx);
    const slug = slugOf(new Fields(await readObject(ctx.req)));
    installs.delete(user.id, slug);
    return { status: 204 };
  });

  // The provider's sign-in page, played by the development platform: it adds one active account.
  router.get('/apps/connect', (ctx) => {
    const id = ctx.url.searchParams.get('connection') ?? '';
    const row = app.db
      .prepare("SELECT data FROM documents WHERE kind = 'integration-connection' AND id = ?")
      .get(id) as { data: string } | undefined;
    if (!row) return page(404, 'Connection not found', '<p>Start connecting again from the app.</p>');
    const connection = JSON.parse(row.data) as PendingConnection;
    const entry = catalogue(connection.slug);
    return page(
      200,
      `Connect ${entry.name}`,
      `<p>Allow Lumaro to use ${escape(entry.name)}?</p><form method="post" action="/apps/connect"><input type="hidden" name="connection" value="${escape(id)}"><button name="decision" value="allow">Allow</button> <button name="decision" value="cancel">Cancel</button></form>`,
    );
  });

  router.post('/apps/connect', async (ctx) => {
    const form = new URLSearchParams((await readBytes(ctx.req, 16 * 1024)).toString('utf8'));
    const id = form.get('connection') ?? '';
    const row = app.db
      .prepare("SELECT user_id, data FROM documents WHERE kind = 'integration-connection' AND id = ?")
      .get(id) as { user_id: string; data: string } | undefined;
    if (!row) return page(404, 'Connection not found', '<p>Start connecting again from the app.</p>');
    const connection = JSON.parse(row.data) as PendingConnection;
    pending.delete(row.user_id, id);
    const entry = catalogue(connection.slug);
    if (form.get('decision') !== 'allow') return page(200, 'Not connected', '<p>You can close this window.</p>');
    const state = installation(row.user_id, entry.slug);
    const label = findUser(app.db, row.user_id)?.email ?? entry.name;
    const account: Account = {
      id: newId('acct'),
      label,
      status: 'ACTIVE',
      is_default: !state.accounts.some((a) => a.is_default),
    };
    installs.put(row.user_id, entry.slug, {
      ...state,
      installed: true,
      enabled: true,
      accounts: [...state.accounts, account],
    });
    return page(200, `${entry.name} connected`, '<p>Return to Lumaro. You can close this window.</p>');
  });
}
