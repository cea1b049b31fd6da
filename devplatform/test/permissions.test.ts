import assert from 'node:assert/strict';
import { afterEach, before, after, test } from 'node:test';
import { call, converse, EventStream, startTestServer, withAgent, type TestServer } from './helpers.ts';

let server: TestServer;
let token: string;
let home: { id: string; chat_id: string };
let stream: EventStream;

before(async () => {
  server = await startTestServer();
  ({ token, home } = await withAgent(server));
  stream = await EventStream.open(server, token);
});
afterEach(async () => {
  const { body } = await call(server, 'GET', '/v1/agents/permissions', { token });
  for (const rule of body.rules) await call(server, 'DELETE', `/v1/agents/permissions/${rule.id}`, { token });
});
after(async () => {
  stream.close();
  await server.dispose();
});

const ACTION = 'composio:GMAIL_SEND_EMAIL';

test('rules are created in a batch, updated, listed with the defaults and deleted', async () => {
  const saved = await call(server, 'POST', '/v1/agents/permissions/batch', {
    token,
    body: {
      rules: [
        { action: ACTION, effect: 'deny', scope: {} },
        { action: 'builtin:web_fetch', effect: 'allow', scope: { hostname: 'example.com' } },
      ],
    },
  });
  assert.equal(saved.status, 200);
  assert.equal(saved.body.rules.length, 2);
  assert.equal(saved.body.defaults.effect, 'ask');
  const [first] = saved.body.rules;
  const changed = await call(server, 'POST', '/v1/agents/permissions/batch', {
    token,
    body: { rules: [{ id: first.id, action: ACTION, effect: 'ask', scope: {} }] },
  });
  assert.deepEqual(
    changed.body.rules.map((rule: any) => rule.effect),
    ['ask', 'allow'],
  );
  const patched = await call(server, 'PATCH', `/v1/agents/permissions/${first.id}`, {
    token,
    body: { effect: 'allow' },
  });
  assert.equal(patched.body.effect, 'allow');
  assert.equal(patched.body.action, ACTION);

  const cases = [
    {
      name: 'unknown id in a batch',
      body: { rules: [{ id: 'perm_missing', action: ACTION, effect: 'allow', scope: {} }] },
      status: 404,
    },
    { name: 'empty batch', body: { rules: [] }, status: 422 },
    { name: 'bad effect', body: { rules: [{ action: ACTION, effect: 'sometimes', scope: {} }] }, status: 422 },
    { name: 'scope of wrong type', body: { rules: [{ action: ACTION, effect: 'allow', scope: 'all' }] }, status: 422 },
  ];
  for (const c of cases)
    assert.equal(
      (await call(server, 'POST', '/v1/agents/permissions/batch', { token, body: c.body })).status,
      c.status,
      c.name,
    );
  // A refused batch changes nothing.
  assert.equal((await call(server, 'GET', '/v1/agents/permissions', { token })).body.rules.length, 2);
});

test('the agent follows the rules: deny skips the call, a matching allow skips the approval', async () => {
  const cases = [
    { name: 'deny', rule: { action: ACTION, effect: 'deny', scope: {} }, isError: true, code: 'permission_denied' },
    {
      name: 'allow for this recipient',
      rule: { action: ACTION, effect: 'allow', scope: { recipient: 'alex@EXAMPLE.com' } },
      isError: false,
      code: null,
    },
  ];
  for (const c of cases) {
    const created = await call(server, 'POST', '/v1/agents/permissions', { token, body: c.rule });
    assert.equal(created.status, 201, c.name);
    const { events } = await converse(server, token, stream, home.chat_id, 'approve this');
    assert.ok(!events.some((event) => event.name === 'approval'), `${c.name}: no approval asked`);
    const end = events.find((event) => event.name === 'tool_end')!;
    assert.equal(end.data.is_error, c.isError, c.name);
    assert.equal(end.data.error_code, c.code, c.name);
    await call(server, 'DELETE', `/v1/agents/permissions/${created.body.id}`, { token });
  }
});

test('approving with "remember" saves an allow rule that the next call uses', async () => {
  const accepted = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
    token,
    body: { text: 'approve once', client_id: 'remember-1' },
  });
  const assigned = await stream.next(
    (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
  );
  const approval = await stream.next(
    (event) =>
      event.name === 'approval' &&
      event.data.status === 'pending' &&
      stream.of(assigned.data.run_id).some((e) => e.data.tool_call_id === event.data.tool_call_id),
  );
  await call(server, 'POST', `/v1/agents/approvals/${approval.data.id}/resolve`, {
    token,
    body: { decision: 'approve', remember: true },
  });
  await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === assigned.data.run_id);
  const rules = (await call(server, 'GET', '/v1/agents/permissions', { token })).body.rules;
  assert.deepEqual(
    rules.map((rule: any) => [rule.action, rule.effect, rule.scope]),
    [[ACTION, 'allow', { recipient: 'alex@example.com' }]],
  );
  const { events } = await converse(server, token, stream, home.chat_id, 'approve again');
  assert.ok(!events.some((event) => event.name === 'approval'));
});
