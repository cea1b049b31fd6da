import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { authCall, call, EventStream, signIn, startTestServer, withAgent, type TestServer } from './helpers.ts';

describe('account and agent lifecycle', () => {
  let server: TestServer;
  before(async () => {
    server = await startTestServer({ provisionMs: 100, stepMs: 2, deletionMs: 400 });
  });
  after(() => server.dispose());

  test('consents start undecided and are remembered', async () => {
    const { access_token: token } = await signIn(server, 'consent@example.com');
    assert.deepEqual((await call(server, 'GET', '/v1/analytics/consent', { token })).body, { enabled: null });
    assert.deepEqual((await call(server, 'PUT', '/v1/analytics/consent', { token, body: { enabled: false } })).body, {
      enabled: false,
    });
    assert.deepEqual((await call(server, 'GET', '/v1/account/ai-consent', { token })).body, { granted_at: null });
    const granted = await call(server, 'PUT', '/v1/account/ai-consent', { token, body: { granted: true } });
    assert.equal(typeof granted.body.granted_at, 'string');
    const again = await call(server, 'PUT', '/v1/account/ai-consent', { token, body: { granted: true } });
    assert.equal(again.body.granted_at, granted.body.granted_at, 'a second grant keeps the first time');
    assert.deepEqual((await call(server, 'PUT', '/v1/account/ai-consent', { token, body: { granted: false } })).body, {
      granted_at: null,
    });
  });

  test('an agent is provisioning, then running, and can be deleted', async () => {
    const { access_token: token } = await signIn(server, 'agent@example.com');
    assert.equal((await call(server, 'GET', '/v1/agents', { token })).status, 404);
    const created = await call(server, 'POST', '/v1/agents', {
      token,
      body: {
        model: 'lumaro/scripted-thinker',
        profile: { name: 'Nova', focus: 'work', language: 'es', you: { name: 'Ana' } },
      },
    });
    assert.equal(created.status, 201);
    assert.equal(created.body.status, 'provisioning');
    assert.equal((await call(server, 'GET', '/v1/me', { token })).body.customer_id, created.body.customer_id);
    await new Promise((resolve) => setTimeout(resolve, 120));
    const running = await call(server, 'GET', '/v1/agents', { token });
    assert.deepEqual([running.body.status, running.body.model], ['running', 'lumaro/scripted-thinker']);
    const config = await call(server, 'GET', '/v1/agents/config', { token });
    assert.deepEqual([config.body.agent.name, config.body.user.language, config.body.user.name], ['Nova', 'es', 'Ana']);
    const badProfile = await call(server, 'POST', '/v1/agents', { token, body: { profile: { name: '', focus: 'x' } } });
    assert.equal(badProfile.status, 422);

    assert.deepEqual((await call(server, 'DELETE', '/v1/agents', { token })).body, { deleted: true });
    assert.equal((await call(server, 'GET', '/v1/agents', { token })).body.code, 'agent.not_found');
    assert.equal((await call(server, 'GET', '/v1/agents/home', { token })).status, 404);
  });

  test('the account status follows the agent: none, provisioning, running, none again after deleting the agent', async () => {
    const { access_token: token } = await signIn(server, 'status@example.com');
    const status = async () => (await call(server, 'GET', '/v1/me', { token })).body.status;
    assert.equal(await status(), 'none');
    assert.equal((await call(server, 'POST', '/v1/agents', { token, body: {} })).status, 201);
    assert.equal(await status(), 'provisioning');
    await new Promise((resolve) => setTimeout(resolve, 120));
    assert.equal(await status(), 'running');
    await call(server, 'DELETE', '/v1/agents', { token });
    assert.equal(await status(), 'none');
  });

  test('an account deletion settles from "deleting" to "deleted" and removes the agent', async () => {
    const { token } = await withAgent(server, 'leaving@example.com');
    assert.deepEqual((await call(server, 'GET', '/v1/account/deletion', { token })).body, {
      status: 'none',
      requested_at: null,
      completed_at: null,
      error_code: null,
    });
    const started = await call(server, 'DELETE', '/v1/account', { token, body: { confirmation: 'DELETE' } });
    assert.equal(started.status, 202);
    assert.equal(started.body.status, 'deleting');
    assert.equal(typeof started.body.requested_at, 'string');
    const twice = await call(server, 'DELETE', '/v1/account', { token, body: { confirmation: 'DELETE' } });
    assert.equal(twice.body.code, 'account.deletion_in_progress');
    assert.equal(
      (await call(server, 'GET', '/v1/me', { token })).body.status,
      'deleting',
      'the account record tells the deletion',
    );
    await new Promise((resolve) => setTimeout(resolve, 450));
    const done = await call(server, 'GET', '/v1/account/deletion', { token });
    assert.equal(done.body.status, 'deleted');
    assert.equal(typeof done.body.completed_at, 'string');
    assert.equal((await call(server, 'GET', '/v1/agents', { token })).status, 404);
    assert.equal((await call(server, 'GET', '/v1/me', { token })).body.status, 'deleted');
  });

  test('the sign-in account of a finished deletion is removed when its last session ends', async () => {
    const signOut = (token: string) => authCall(server, 'POST', '/logout?scope=local', { token });
    const { session, token } = await withAgent(server, 'gone@example.com');
    const spare = await signIn(server, 'gone@example.com');
    assert.equal((await signOut(spare.access_token)).status, 204);
    const other = await signIn(server, 'gone@example.com');
    assert.equal(other.user.id, session.user.id, 'a sign-out of an account not deleted keeps it');

    await call(server, 'DELETE', '/v1/account', { token, body: { confirmation: 'DELETE' } });
    await new Promise((resolve) => setTimeout(resolve, 450));
    assert.equal((await call(server, 'GET', '/v1/account/deletion', { token })).body.status, 'deleted');
    assert.equal((await signOut(token)).status, 204);
    assert.equal(
      (await call(server, 'GET', '/v1/account/deletion', { token: other.access_token })).body.status,
      'deleted',
      'another device still reads the finished deletion',
    );
    assert.equal((await signOut(other.access_token)).status, 204);
    const again = await signIn(server, 'gone@example.com');
    assert.notEqual(again.user.id, session.user.id, 'the address now makes a new account');
  });

  test('the test control gives the user of an address a running agent at once, before or after signing in', async () => {
    const before = await call(server, 'POST', '/__dev/agents', { body: { email: 'Ready@Example.com' } });
    assert.equal(before.status, 201);
    assert.equal(before.body.status, 'running');
    const { access_token: token, user } = await signIn(server, 'ready@example.com');
    assert.equal(before.body.user_id, user.id, 'the sign-in finds the user the control made');
    const me = (await call(server, 'GET', '/v1/me', { token })).body;
    assert.deepEqual([me.status, me.customer_id], ['running', before.body.customer_id]);
    assert.equal((await call(server, 'GET', '/v1/agents/home', { token })).status, 200);

    const { access_token: later } = await signIn(server, 'later@example.com');
    assert.equal((await call(server, 'GET', '/v1/me', { token: later })).body.status, 'none');
    assert.equal((await call(server, 'POST', '/__dev/agents', { body: { email: 'later@example.com' } })).status, 201);
    assert.equal((await call(server, 'GET', '/v1/me', { token: later })).body.status, 'running');

    for (const [body, status] of [
      [{ email: 'later@example.com' }, 409],
      [{ email: 'not an address' }, 422],
      [{}, 422],
    ] as const) {
      assert.equal((await call(server, 'POST', '/__dev/agents', { body })).status, status, JSON.stringify(body));
    }
  });
});

describe('approval expiry and interruption', () => {
  let server: TestServer;
  let token: string;
  let home: { id: string; chat_id: string };
  let stream: EventStream;
  before(async () => {
    server = await startTestServer({ approvalTtlMs: 150 });
    ({ token, home } = await withAgent(server));
    stream = await EventStream.open(server, token);
  });
  after(async () => {
    stream.close();
    await server.dispose();
  });

  async function waitingRun(clientId: string) {
    const accepted = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
      token,
      body: { text: 'approve', client_id: clientId },
    });
    const assigned = await stream.next(
      (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
    );
    const tool = await stream.next(
      (event) => event.name === 'tool_start' && event.data.run_id === assigned.data.run_id,
    );
    const approval = await stream.next(
      (event) => event.name === 'approval' && event.data.tool_call_id === tool.data.tool_call_id,
    );
    return { runId: assigned.data.run_id, approval: approval.data };
  }

  test('an unanswered approval expires and the call fails', async () => {
    const { runId, approval } = await waitingRun('expire-1');
    const expired = await stream.next(
      (event) => event.name === 'approval' && event.data.id === approval.id && event.data.status === 'expired',
    );
    assert.equal(expired.data.tool_call_id, approval.tool_call_id);
    const end = await stream.next(
      (event) => event.name === 'tool_end' && event.data.tool_call_id === approval.tool_call_id,
    );
    assert.equal(end.data.error_code, 'approval_expired');
    await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === runId);
    const resolve = await call(server, 'POST', `/v1/agents/approvals/${approval.id}/resolve`, {
      token,
      body: { decision: 'approve' },
    });
    assert.equal(resolve.status, 409);
  });

  test('interrupting a run that waits for approval expires the approval', async () => {
    const { runId, approval } = await waitingRun('interrupt-1');
    await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/interrupt`, { token });
    const end = await stream.next((event) => event.name === 'run_end' && event.data.run_id === runId);
    assert.equal(end.data.error, 'interrupted');
    const outcome = await stream.next(
      (event) => event.name === 'approval' && event.data.id === approval.id && event.data.status !== 'pending',
    );
    assert.equal(outcome.data.status, 'expired');
  });
});
