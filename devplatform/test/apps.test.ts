import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { validConnectorName, validConnectorUrl } from '../src/platform/connectorRoutes.ts';
import { call, startTestServer, withAgent, type TestServer } from './helpers.ts';
import { startMcpServer } from './mcpServer.mjs';

let server: TestServer;
let token: string;

before(async () => {
  server = await startTestServer();
  ({ token } = await withAgent(server, 'apps@example.com'));
});
after(() => server.dispose());

async function connectThroughBrowser(slug: string, decision = 'allow') {
  const connect = await call(server, 'POST', '/v1/agents/integrations/connect', { token, body: { slug } });
  assert.equal(connect.status, 200);
  const url = new URL(connect.body.redirect_url);
  assert.equal((await fetch(url)).status, 200);
  const answer = await fetch(`${server.url}/apps/connect`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
    body: new URLSearchParams({ connection: url.searchParams.get('connection')!, decision }).toString(),
  });
  assert.equal(answer.status, 200);
}

describe('app catalogue', () => {
  test('connecting through the sign-in page adds an active primary account', async () => {
    const before = await call(server, 'GET', '/v1/agents/integrations/gmail', { token });
    assert.equal(before.body.connected, false);
    await connectThroughBrowser('gmail', 'cancel');
    assert.equal((await call(server, 'GET', '/v1/agents/integrations/gmail', { token })).body.connected, false);

    await connectThroughBrowser('gmail');
    const detail = (await call(server, 'GET', '/v1/agents/integrations/gmail', { token })).body;
    assert.equal(detail.connected, true);
    assert.equal(detail.installed, true);
    assert.deepEqual(
      detail.accounts.map((a: any) => [a.label, a.status, a.is_default, a.toolkit]),
      [['apps@example.com', 'ACTIVE', true, 'gmail']],
    );
    assert.equal(detail.connected_account_id, detail.accounts[0].id);

    await connectThroughBrowser('gmail');
    const two = (await call(server, 'GET', '/v1/agents/integrations/gmail', { token })).body.accounts;
    await call(server, 'POST', '/v1/agents/integrations/accounts/default', {
      token,
      body: { slug: 'gmail', connected_account_id: two[1].id },
    });
    const swapped = (await call(server, 'GET', '/v1/agents/integrations/gmail', { token })).body;
    assert.equal(swapped.connected_account_id, two[1].id);
    await call(server, 'POST', '/v1/agents/integrations/disconnect', {
      token,
      body: { connected_account_id: two[1].id },
    });
    const one = (await call(server, 'GET', '/v1/agents/integrations/gmail', { token })).body;
    assert.deepEqual(
      one.accounts.map((a: any) => [a.id, a.is_default]),
      [[two[0].id, true]],
    );

    await call(server, 'POST', '/v1/agents/integrations/enabled', { token, body: { slug: 'gmail', enabled: false } });
    const connected = await call(server, 'GET', '/v1/agents/integrations/connected', { token });
    assert.deepEqual(
      connected.body.map((a: any) => [a.slug, a.enabled]),
      [['gmail', false]],
    );
    await call(server, 'POST', '/v1/agents/integrations/uninstall', { token, body: { slug: 'gmail' } });
    assert.deepEqual((await call(server, 'GET', '/v1/agents/integrations/connected', { token })).body, []);
  });

  test('browsing pages with a cursor, filters, and refuses unknown apps', async () => {
    const first = await call(server, 'GET', '/v1/agents/integrations?limit=2', { token });
    assert.equal(first.body.items.length, 2);
    const rest = await call(server, 'GET', `/v1/agents/integrations?limit=2&cursor=${first.body.next_cursor}`, {
      token,
    });
    assert.equal(rest.body.next_cursor, null);
    assert.equal(first.body.items.length + rest.body.items.length, first.body.total);
    const dev = await call(server, 'GET', '/v1/agents/integrations?category=developer-tools', { token });
    assert.deepEqual(
      dev.body.items.map((a: any) => a.slug),
      ['github'],
    );
    assert.equal(
      (await call(server, 'GET', '/v1/agents/integrations/nope', { token })).body.code,
      'integration.not_found',
    );
    assert.equal(
      (
        await call(server, 'POST', '/v1/agents/integrations/enabled', {
          token,
          body: { slug: 'github', enabled: true },
        })
      ).status,
      409,
    );
  });
});

describe('custom connections', () => {
  test('a connection test reaches the server and lists every page of its tools, with the saved token', async () => {
    const tools = ['createIssue', 'listIssues', 'close.issue'].map((name) => ({
      name,
      description: `${name} tool`,
      inputSchema: { type: 'object' },
    }));
    const mcp = await startMcpServer({ tools, token: 'tool-token' });
    process.env.LUMARO_DEV_MCP_CA = mcp.caFile;
    try {
      const body = { name: 'tracker', url: mcp.url, auth_type: 'bearer', bearer_token: 'tool-token' };
      await call(server, 'POST', '/v1/agents/mcp', { token, body });
      const saved = await call(server, 'POST', '/v1/agents/mcp/tracker/test', { token });
      assert.equal(saved.body.connected, true);
      assert.deepEqual(
        saved.body.tools.map((tool: any) => [tool.name, tool.input_schema.type]),
        tools.map((tool) => [tool.name, 'object']),
      );
      const unsaved = await call(server, 'POST', '/v1/agents/mcp/test', {
        token,
        body: { ...body, bearer_token: 'wrong' },
      });
      assert.deepEqual(unsaved.body, { connected: false, tools: [], error: 'The server refused the credentials.' });
      await call(server, 'DELETE', '/v1/agents/mcp/tracker', { token });
    } finally {
      delete process.env.LUMARO_DEV_MCP_CA;
      mcp.close();
    }
  });

  test('definitions are validated, and a bearer token is kept but never shown', async () => {
    const created = await call(server, 'POST', '/v1/agents/mcp', {
      token,
      body: { name: 'notes', url: 'https://mcp.example.com/sse', auth_type: 'bearer', bearer_token: 'secret-value' },
    });
    assert.equal(created.status, 201);
    assert.equal(created.body.has_credentials, true);
    assert.ok(!JSON.stringify(created.body).includes('secret-value'));
    assert.equal(
      (await call(server, 'POST', '/v1/agents/mcp', { token, body: { name: 'notes', url: 'https://a.example' } }))
        .status,
      409,
    );
    const patched = await call(server, 'PATCH', '/v1/agents/mcp/notes', { token, body: { enabled: false } });
    assert.equal(patched.body.enabled, false);
    const tested = await call(server, 'POST', '/v1/agents/mcp/notes/test', { token });
    assert.equal(tested.body.connected, false);
    assert.equal((await call(server, 'DELETE', '/v1/agents/mcp/notes', { token })).status, 204);
  });

  test('an OAuth connection is authorized through the page and completed', async () => {
    await call(server, 'POST', '/v1/agents/mcp', {
      token,
      body: { name: 'cal', url: 'https://cal.example.com/mcp', auth_type: 'oauth' },
    });
    const authorize = await call(server, 'POST', '/v1/agents/mcp/cal/oauth', { token, body: {} });
    const url = new URL(authorize.body.authorization_url);
    assert.equal((await fetch(url)).status, 200);
    const completion = url.searchParams.get('completion')!;
    const done = await call(server, 'POST', '/v1/agents/mcp/oauth/complete', { token, body: { completion } });
    assert.deepEqual(done.body, { name: 'cal' });
    assert.equal(
      (await call(server, 'GET', '/v1/agents/mcp', { token })).body.find((c: any) => c.name === 'cal').has_credentials,
      true,
    );
    assert.equal(
      (await call(server, 'POST', '/v1/agents/mcp/oauth/complete', { token, body: { completion } })).status,
      404,
    );
  });

  test("the OAuth page's answer grants the connection and sends the browser back with the outcome", async () => {
    for (const [decision, outcome, granted] of [
      ['deny', 'access_denied', false],
      ['allow', 'connected', true],
    ] as const) {
      await call(server, 'POST', '/v1/agents/mcp', {
        token,
        body: { name: `web-${decision}`, url: 'https://web.example.com/mcp', auth_type: 'oauth' },
      });
      const authorize = await call(server, 'POST', `/v1/agents/mcp/web-${decision}/oauth`, { token, body: {} });
      const completion = new URL(authorize.body.authorization_url).searchParams.get('completion')!;
      const answer = () =>
        fetch(new URL('/apps/mcp-authorize', server.url), {
          method: 'POST',
          headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
          body: new URLSearchParams({ completion, decision }),
          redirect: 'manual',
        });
      const answered = await answer();
      assert.equal(answered.status, 303, decision);
      const back = new URL(answered.headers.get('location')!);
      assert.equal(`${back.origin}${back.pathname}`, new URL('/apps', server.url).toString());
      assert.equal(back.searchParams.get('mcp_oauth'), outcome);
      assert.equal((await fetch(back)).status, 200);
      const listed = (await call(server, 'GET', '/v1/agents/mcp', { token })).body;
      assert.equal(listed.find((c: any) => c.name === `web-${decision}`).has_credentials, granted, decision);
      assert.equal((await answer()).status, 404, 'a completion is answered once');
    }
  });

  test('connector names and addresses', () => {
    const names: [string, boolean][] = [
      ['notes', true],
      ['a', true],
      ['my_tools-2', true],
      ['_x', false],
      ['a__b', false],
      ['x'.repeat(65), false],
      ['sp ace', false],
    ];
    for (const [name, ok] of names) assert.equal(validConnectorName(name), ok, name);
    const urls: [string, boolean][] = [
      ['https://x.example/mcp', true],
      ['http://x.example', false],
      ['https://u:p@x.example', false],
      ['https://x.example/#f', false],
      ['nope', false],
    ];
    for (const [url, ok] of urls) assert.equal(validConnectorUrl(url), ok, url);
  });
});

describe('skills and the agent browser', () => {
  test('skills install, toggle and uninstall; sources add their skills', async () => {
    const page = await call(server, 'GET', '/v1/agents/skills?per_page=2', { token });
    assert.equal(page.body.has_more, true);
    const last = await call(server, 'GET', '/v1/agents/skills?per_page=2&page=1', { token });
    assert.deepEqual([last.body.page, last.body.data.length, last.body.has_more], [1, 1, false]);
    const [skill] = page.body.data;
    await call(server, 'POST', '/v1/agents/skills/install', { token, body: { id: skill.id } });
    await call(server, 'POST', '/v1/agents/skills/enabled', { token, body: { id: skill.id, enabled: false } });
    assert.deepEqual(
      (await call(server, 'GET', '/v1/agents/skills/installed', { token })).body.map((s: any) => [s.id, s.enabled]),
      [[skill.id, false]],
    );
    const detail = await call(server, 'GET', `/v1/agents/skills/detail?id=${encodeURIComponent(skill.id)}`, { token });
    assert.equal(detail.body.installed, true);
    await call(server, 'POST', '/v1/agents/skills/uninstall', { token, body: { id: skill.id } });
    assert.equal(
      (await call(server, 'POST', '/v1/agents/skills/uninstall', { token, body: { id: skill.id } })).status,
      404,
    );

    const source = await call(server, 'POST', '/v1/agents/skills/sources', {
      token,
      body: { repository: 'me/skills', name: 'Mine', ref: 'main', paths: ['a', 'b'] },
    });
    assert.equal(source.body.skill_count, 2);
    const browsed = await call(server, 'GET', `/v1/agents/skills/sources/${source.body.id}/skills`, { token });
    assert.deepEqual(
      browsed.body.data.map((s: any) => s.id),
      ['me/skills/a', 'me/skills/b'],
    );
    // A skill listed from a source is added by its folder's address.
    const folder = browsed.body.data[1].install_url;
    assert.equal(folder, 'https://github.com/me/skills/tree/main/b');
    await call(server, 'POST', '/v1/agents/skills/install', { token, body: { id: folder } });
    const added = await call(server, 'GET', '/v1/agents/skills/installed', { token });
    assert.deepEqual(
      added.body.map((s: any) => s.id),
      ['me/skills/b'],
    );
  });

  test('saved sign-ins never echo their password', async () => {
    const saved = await call(server, 'POST', '/v1/agents/browser/sign-ins', {
      token,
      body: { site: 'shop.example', username: 'me', password: 'hunter2' },
    });
    assert.equal(saved.status, 201);
    assert.ok(!JSON.stringify(saved.body).includes('hunter2'));
    const list = await call(server, 'GET', '/v1/agents/browser/sign-ins', { token });
    assert.equal(list.body.items.length, 1);
    assert.equal(
      (await call(server, 'POST', '/v1/agents/browser/sign-ins', { token, body: { site: 'x', username: 'y' } })).status,
      422,
    );
    const live = await call(server, 'POST', '/v1/agents/browser/live', { token });
    assert.equal(
      (
        await call(server, 'POST', '/v1/agents/browser/keyboard', {
          token,
          body: { page_id: live.body.page_id, key: 'Enter' },
        })
      ).status,
      204,
    );
    assert.equal(
      (await call(server, 'POST', '/v1/agents/browser/keyboard', { token, body: { page_id: 'other', key: 'Enter' } }))
        .status,
      404,
    );
  });
});
