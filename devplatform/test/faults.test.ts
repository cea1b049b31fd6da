import assert from 'node:assert/strict';
import { after, afterEach, before, describe, test } from 'node:test';
import { pathMatches } from '../src/faults.ts';
import { call, EventStream, startTestServer, withAgent, type TestServer } from './helpers.ts';

describe('fault switches', () => {
  let server: TestServer;
  let token: string;
  let home: { id: string; chat_id: string };
  before(async () => {
    server = await startTestServer();
    ({ token, home } = await withAgent(server));
  });
  afterEach(() => call(server, 'DELETE', '/__dev/faults'));
  after(() => server.dispose());

  test('a counted status rule answers 503 and 429 as problems, then lets requests through', async () => {
    const set = await call(server, 'PUT', '/__dev/faults', {
      body: {
        statuses: [
          { method: 'GET', path: '/v1/me', status: 503, times: 2 },
          { path: '/v1/agents/chats/*/messages', status: 429 },
        ],
      },
    });
    assert.equal(set.status, 200);
    const seen = [];
    for (let i = 0; i < 3; i++) seen.push((await call(server, 'GET', '/v1/me', { token })).status);
    assert.deepEqual(seen, [503, 503, 200]);
    const limited = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
      token,
      body: { text: 'hi' },
    });
    assert.equal(limited.status, 429);
    assert.equal(limited.body.code, 'rate_limited');
    assert.equal(limited.headers.get('retry-after'), '1');
  });

  test('added latency delays every answer', async () => {
    await call(server, 'PUT', '/__dev/faults', { body: { latency_ms: 150 } });
    const started = Date.now();
    await call(server, 'GET', '/v1/me', { token });
    assert.ok(Date.now() - started >= 140);
  });

  test('a stalled route never answers until the client gives up', async () => {
    await call(server, 'PUT', '/__dev/faults', { body: { stalls: [{ path: '/v1/agents/home' }] } });
    const aborted = fetch(`${server.url}/v1/agents/home`, {
      headers: { Authorization: `Bearer ${token}` },
      signal: AbortSignal.timeout(150),
    });
    await assert.rejects(aborted, /TimeoutError|aborted/);
    assert.equal((await call(server, 'GET', '/v1/me', { token })).status, 200);
  });

  test('a drip answers with numbered lines until its client goes', async () => {
    await call(server, 'PUT', '/__dev/faults', { body: { drips: [{ path: '/v1/drip/*', interval_ms: 20 }] } });
    const before = (await call(server, 'GET', '/__dev/drips')).body as { open: number; served: number };
    const controller = new AbortController();
    const response = await fetch(`${server.url}/v1/drip/a`, { signal: controller.signal });
    assert.equal(response.status, 200);
    const reader = response.body!.pipeThrough(new TextDecoderStream()).getReader();
    let text = '';
    while (text.split('\n').length < 4) text += (await reader.read()).value;
    const answer = before.served + 1;
    assert.deepEqual(text.split('\n').slice(0, 3), [`${answer} 1`, `${answer} 2`, `${answer} 3`]);
    assert.deepEqual((await call(server, 'GET', '/__dev/drips')).body, { open: before.open + 1, served: answer });
    controller.abort();
    let counts = { open: -1 };
    for (let waited = 0; counts.open !== before.open && waited < 3000; waited += 20) {
      await new Promise((resolve) => setTimeout(resolve, 20));
      counts = (await call(server, 'GET', '/__dev/drips')).body as { open: number };
    }
    assert.equal(counts.open, before.open);
  });

  test('a held request waits until released, then is handled with the data as it is by then', async () => {
    await call(server, 'PUT', '/__dev/faults', {
      body: { holds: [{ method: 'PUT', path: '/v1/agents/config', times: 1 }] },
    });
    const read = await call(server, 'GET', '/v1/agents/config', { token });
    const etag = read.headers.get('etag')!;
    const write = (name: string) =>
      call(server, 'PUT', '/v1/agents/config', {
        token,
        headers: { 'If-Match': etag },
        body: { ...read.body, agent: { ...read.body.agent, name } },
      });
    const held = write('Held');
    for (let waited = 0; (await call(server, 'GET', '/__dev/holds')).body.held !== 1; waited += 20) {
      assert.ok(waited < 3000, 'the write is held');
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    assert.equal((await write('Elsewhere')).status, 200, 'a spent hold lets the next write through');
    assert.equal((await call(server, 'DELETE', '/__dev/holds')).status, 204);
    const answer = await held;
    assert.equal(answer.status, 409);
    assert.equal(answer.body.code, 'config.version_conflict');
    assert.equal((await call(server, 'GET', '/__dev/holds')).body.held, 0);
  });

  test('the event stream is cut after N events', async () => {
    await call(server, 'PUT', '/__dev/faults', { body: { stream_drop_after: 3 } });
    const stream = await EventStream.open(server, token);
    await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
      token,
      body: { text: 'a long enough reply' },
    });
    for (let waited = 0; !stream.ended && waited < 3000; waited += 20)
      await new Promise((resolve) => setTimeout(resolve, 20));
    assert.equal(stream.events.length, 3);
    assert.equal(stream.ended, true);
    assert.equal(stream.failed, true, 'the client sees a broken connection, not a clean end');
    stream.close();
  });

  test('malformed switch documents are refused', async () => {
    const cases = [
      { body: [], name: 'not an object' },
      { body: { statuses: [{ path: '/v1/me', status: 404 }] }, name: 'status that is not a fault' },
      { body: { latency_ms: -1 }, name: 'negative latency' },
      { body: { statuses: [{ status: 503 }] }, name: 'rule without a path' },
    ];
    for (const c of cases) {
      const answer = await call(server, 'PUT', '/__dev/faults', { body: c.body });
      assert.equal(answer.status, 422, c.name);
    }
  });
});

test('fault path patterns', () => {
  const cases: [string, string, boolean][] = [
    ['/v1/me', '/v1/me', true],
    ['/v1/me', '/v1/me/x', false],
    ['/v1/agents/chats/*/messages', '/v1/agents/chats/chat_1/messages', true],
    ['/v1/agents/chats/*/messages', '/v1/agents/chats/a/b/messages', false],
    ['/v1/agents/**', '/v1/agents/chats/a/messages', true],
    ['/v1/agents/**', '/v1/agents', true],
    ['/v1/a.b', '/v1/aXb', false],
  ];
  for (const [pattern, path, expected] of cases)
    assert.equal(pathMatches(pattern, path), expected, `${pattern} ~ ${path}`);
});

test('without the test flag the switches do not exist', async () => {
  const server = await startTestServer({}, false);
  try {
    const answer = await call(server, 'PUT', '/__dev/faults', { body: { latency_ms: 10 } });
    assert.equal(answer.status, 404);
    assert.equal(answer.body.code, 'route.not_found');
    const agent = await call(server, 'POST', '/__dev/agents', { body: { email: 'someone@example.com' } });
    assert.equal(agent.body.code, 'route.not_found');
  } finally {
    await server.dispose();
  }
});
