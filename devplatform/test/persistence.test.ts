import assert from 'node:assert/strict';
import { test } from 'node:test';
import { authCall, call, converse, EventStream, startTestServer, withAgent } from './helpers.ts';

test('accounts, sessions, history and keys survive a restart of the server', async () => {
  let server = await startTestServer();
  try {
    const { session, token, home } = await withAgent(server, 'keep@example.com');
    const stream = await EventStream.open(server, token);
    const { requestId } = await converse(server, token, stream, home.chat_id, 'remember me', 'kept-client-id');
    stream.close();
    await call(server, 'PUT', '/v1/analytics/consent', { token, body: { enabled: true } });
    const key = server.key;
    const before = (await call(server, 'GET', `/v1/agents/sessions/${home.id}/messages`, { token })).body;

    server = await server.restart();
    assert.equal(server.key, key, 'the publishable key is kept in the data file');
    // The signing secret is kept too, so the access token issued before the restart is still good.
    assert.equal((await call(server, 'GET', '/v1/me', { token })).status, 200);
    const after = (await call(server, 'GET', `/v1/agents/sessions/${home.id}/messages`, { token })).body;
    assert.deepEqual(after, before);
    assert.equal(
      (await call(server, 'GET', `/v1/agents/chats/${home.chat_id}/requests/${requestId}`, { token })).body.status,
      'assigned',
    );
    assert.deepEqual((await call(server, 'GET', '/v1/analytics/consent', { token })).body, { enabled: true });
    const refreshed = await authCall(server, 'POST', '/token?grant_type=refresh_token', {
      body: { refresh_token: session.refresh_token },
    });
    assert.equal(refreshed.status, 200);
    // A duplicate of a message sent before the restart is still recognised.
    const again = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
      token,
      body: { text: 'remember me', client_id: 'kept-client-id' },
    });
    assert.equal(again.status, 202);
    assert.equal(again.body.request_id, requestId);
  } finally {
    await server.dispose();
  }
});

test('a run cut short by a shutdown is recorded as stopped and its approval as expired', async () => {
  let server = await startTestServer({ stepMs: 1 });
  try {
    const { token, home } = await withAgent(server);
    const stream = await EventStream.open(server, token);
    const accepted = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
      token,
      body: { text: 'approve it', client_id: 'c1' },
    });
    const approval = await stream.next((event) => event.name === 'approval');
    const runId = stream.events.find(
      (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
    )!.data.run_id;
    stream.close();

    server = await server.restart();
    const activity = await call(server, 'GET', `/v1/agents/activity/${runId}`, { token });
    assert.equal(activity.body.status, 'stopped');
    const approvals = await call(server, 'GET', `/v1/agents/approvals?chat_id=${home.chat_id}`, { token });
    assert.equal(approvals.body.items.find((item: any) => item.id === approval.data.id).status, 'expired');
    const resolve = await call(server, 'POST', `/v1/agents/approvals/${approval.data.id}/resolve`, {
      token,
      body: { decision: 'approve' },
    });
    assert.equal(resolve.status, 409);
  } finally {
    await server.dispose();
  }
});
