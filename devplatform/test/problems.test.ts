import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { call, signIn, startTestServer, withAgent, type TestServer } from './helpers.ts';

let server: TestServer;
let token: string;
let home: { id: string; chat_id: string };
let noAgentToken: string;

before(async () => {
  server = await startTestServer();
  ({ token, home } = await withAgent(server));
  noAgentToken = (await signIn(server, 'no-agent@example.com')).access_token;
});
after(() => server.dispose());

test('bad input gets a problem document with a status and a code, and the server carries on', async () => {
  const messages = () => `/v1/agents/chats/${home.chat_id}/messages`;
  const cases: {
    name: string;
    method: string;
    path: () => string;
    raw?: string;
    body?: unknown;
    token?: string | null;
    status: number;
    code: string;
  }[] = [
    {
      name: 'invalid JSON',
      method: 'POST',
      path: messages,
      raw: '{"text": "hi"',
      status: 400,
      code: 'request.invalid_json',
    },
    { name: 'empty body', method: 'POST', path: messages, raw: '', status: 400, code: 'request.invalid_json' },
    { name: 'array body', method: 'POST', path: messages, body: ['hi'], status: 422, code: 'request.invalid' },
    {
      name: 'neither text nor files',
      method: 'POST',
      path: messages,
      body: { client_id: 'x' },
      status: 422,
      code: 'request.invalid',
    },
    { name: 'blank text', method: 'POST', path: messages, body: { text: '   ' }, status: 422, code: 'request.invalid' },
    {
      name: 'text of wrong type',
      method: 'POST',
      path: messages,
      body: { text: 5 },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'client id too long',
      method: 'POST',
      path: messages,
      body: { text: 'hi', client_id: 'x'.repeat(129) },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'five attachments',
      method: 'POST',
      path: messages,
      body: { text: 'hi', attachment_ids: ['a', 'b', 'c', 'd', 'e'] },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'unknown attachment',
      method: 'POST',
      path: messages,
      body: { text: 'hi', attachment_ids: ['att_missing'] },
      status: 404,
      code: 'attachment.not_found',
    },
    {
      name: 'unknown chat',
      method: 'POST',
      path: () => '/v1/agents/chats/chat_missing/messages',
      body: { text: 'hi' },
      status: 404,
      code: 'chat.not_found',
    },
    {
      name: 'unknown session',
      method: 'GET',
      path: () => '/v1/agents/sessions/ses_missing/messages',
      status: 404,
      code: 'session.not_found',
    },
    {
      name: 'history limit out of range',
      method: 'GET',
      path: () => `/v1/agents/sessions/${home.id}/messages?limit=1001`,
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'history limit not a number',
      method: 'GET',
      path: () => `/v1/agents/sessions/${home.id}/messages?limit=ten`,
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'unknown before_id',
      method: 'GET',
      path: () => `/v1/agents/sessions/${home.id}/messages?before_id=msg_missing`,
      status: 404,
      code: 'message.not_found',
    },
    {
      name: 'unknown approval',
      method: 'POST',
      path: () => '/v1/agents/approvals/apr_missing/resolve',
      body: { decision: 'approve' },
      status: 404,
      code: 'approval.not_found',
    },
    {
      name: 'bad decision',
      method: 'POST',
      path: () => '/v1/agents/approvals/apr_missing/resolve',
      body: { decision: 'maybe' },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'remember of wrong type',
      method: 'POST',
      path: () => '/v1/agents/approvals/apr_missing/resolve',
      body: { decision: 'deny', remember: 'yes' },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'unknown run',
      method: 'GET',
      path: () => '/v1/agents/activity/run_missing',
      status: 404,
      code: 'run.not_found',
    },
    {
      name: 'unknown helper',
      method: 'POST',
      path: () => '/v1/agents/helpers/hlp_missing/stop',
      status: 404,
      code: 'helper.not_found',
    },
    {
      name: 'unknown attachment download',
      method: 'GET',
      path: () => '/v1/agents/attachments/att_missing',
      status: 404,
      code: 'attachment.not_found',
    },
    {
      name: 'title too long',
      method: 'POST',
      path: () => '/v1/agents/chats',
      body: { title: 'x'.repeat(81) },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'empty patch',
      method: 'PATCH',
      path: () => '/v1/agents/chats/chat_missing',
      body: {},
      status: 404,
      code: 'chat.not_found',
    },
    {
      name: 'unknown model',
      method: 'POST',
      path: () => '/v1/agents',
      body: { model: 'gpt-nothing' },
      status: 422,
      code: 'model.unknown',
    },
    {
      name: 'second agent',
      method: 'POST',
      path: () => '/v1/agents',
      body: {},
      status: 409,
      code: 'agent.already_exists',
    },
    {
      name: 'analytics consent of wrong type',
      method: 'PUT',
      path: () => '/v1/analytics/consent',
      body: { enabled: 'yes' },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'deletion without confirmation',
      method: 'DELETE',
      path: () => '/v1/account',
      body: { confirmation: 'delete' },
      status: 422,
      code: 'request.invalid',
    },
    {
      name: 'bad activity state',
      method: 'GET',
      path: () => '/v1/agents/activity?state=later',
      status: 422,
      code: 'request.invalid',
    },
    { name: 'no token', method: 'GET', path: () => '/v1/me', token: null, status: 401, code: 'auth.unauthorized' },
    {
      name: 'forged token',
      method: 'GET',
      path: () => '/v1/me',
      token: 'eyJhbGciOiJIUzI1NiJ9.e30.c2ln',
      status: 401,
      code: 'auth.unauthorized',
    },
    {
      name: 'no agent yet',
      method: 'GET',
      path: () => '/v1/agents',
      token: noAgentToken,
      status: 404,
      code: 'agent.not_found',
    },
    {
      name: 'no agent, no home',
      method: 'GET',
      path: () => '/v1/agents/home',
      token: noAgentToken,
      status: 404,
      code: 'agent.not_found',
    },
    { name: 'unknown route', method: 'GET', path: () => '/v1/nothing/here', status: 404, code: 'route.not_found' },
    { name: 'wrong method', method: 'PUT', path: () => '/v1/me', body: {}, status: 405, code: 'method.not_allowed' },
    {
      name: 'bad percent encoding',
      method: 'GET',
      path: () => '/v1/agents/attachments/%E0%A4%A',
      status: 404,
      code: 'route.not_found',
    },
  ];
  for (const c of cases) {
    const answer = await call(server, c.method, c.path(), {
      raw: c.raw,
      body: c.body,
      token: c.token === null ? undefined : (c.token ?? token),
    });
    assert.equal(answer.status, c.status, c.name);
    assert.equal(answer.headers.get('content-type'), 'application/problem+json', c.name);
    assert.equal(answer.body.code, c.code, c.name);
    assert.equal(answer.body.status, c.status, c.name);
    assert.equal(typeof answer.body.title, 'string', c.name);
    assert.equal(answer.body.instance, c.path().split('?')[0], c.name);
  }
  assert.equal((await call(server, 'GET', '/v1/me', { token })).status, 200, 'still serving');
});

test("another user's chat is as good as missing", async () => {
  const other = await withAgent(server, 'other@example.com');
  const answer = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
    token: other.token,
    body: { text: 'hi' },
  });
  assert.equal(answer.status, 404);
  assert.equal(answer.body.code, 'chat.not_found');
  const history = await call(server, 'GET', `/v1/agents/sessions/${home.id}/messages`, { token: other.token });
  assert.equal(history.status, 404);
});

test('an oversized body is refused', async () => {
  const answer = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
    token,
    raw: `"${'x'.repeat(1024 * 1024 + 10)}"`,
  });
  assert.equal(answer.status, 413);
  assert.equal(answer.body.code, 'request.too_large');
});

test('malformed requests on a raw connection are answered and the server stays up', async () => {
  const { connect } = await import('node:net');
  const { port } = new URL(server.url);
  const raw = (text: string) =>
    new Promise<string>((resolve) => {
      const socket = connect(Number(port), '127.0.0.1', () => socket.end(text));
      let answer = '';
      socket.on('data', (chunk) => (answer += chunk.toString()));
      socket.on('close', () => resolve(answer));
      socket.on('error', () => resolve(answer));
    });
  const cases = [
    {
      name: 'bad percent escape',
      text: 'GET /v1/agents/chats/%zz/messages HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
      status: /^HTTP\/1\.1 (401|404)/,
    },
    { name: 'not HTTP at all', text: 'HELLO THERE\r\n\r\n', status: /^HTTP\/1\.1 400/ },
    {
      name: 'absolute target',
      text: 'GET http://elsewhere.example/v1/me HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n',
      status: /^HTTP\/1\.1 401/,
    },
  ];
  for (const c of cases) assert.match(await raw(c.text), c.status, c.name);
  assert.equal((await call(server, 'GET', '/v1/me', { token })).status, 200);
});
