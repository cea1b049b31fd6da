import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { STAMPED_WORDS } from '../src/agent/script.ts';
import { call, converse, startTestServer, useAgentFixture, withAgent } from './helpers.ts';

const fixture = useAgentFixture();

describe('what the benchmarks rely on', () => {
  test('"stamps" streams words that are their own sending times, and stores exactly what was streamed', async () => {
    const before = Date.now();
    const { events } = await converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, 'stamps');
    const after = Date.now();
    const ends = events.filter((event) => event.name === 'response_end');
    const stamped = ends[1]!.data.segment_id;
    const deltas = events
      .filter((event) => event.name === 'text_delta' && event.data.segment_id === stamped)
      .map((event) => event.data.delta as string);
    assert.equal(deltas.length, STAMPED_WORDS);
    const times = deltas.map((delta) => Number(delta.trim()));
    assert.ok(times.every((time, i) => time >= before && time <= after && (i === 0 || time >= times[i - 1]!)));
    const history = await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=1000`, {
      token: fixture.token,
    });
    const stored = (history.body.items as any[]).find((row) => row.entry_id === ends[1]!.data.entry_id);
    assert.equal(stored.content, deltas.join(''));
  });

  test('a seeded history is stored in order, ten minutes apart and ending now, and bad counts are refused', async () => {
    const server = await startTestServer();
    try {
      const { token, home } = await withAgent(server, 'seeded@example.com');
      const seed = (body: unknown) =>
        fetch(`${server.url}/__dev/history`, { method: 'POST', body: JSON.stringify(body) });
      for (const count of [0, 1.5, '3', 20_001]) {
        assert.equal((await seed({ email: 'seeded@example.com', count })).status, 422, `count ${count}`);
      }
      assert.equal((await seed({ email: 'nobody@example.com', count: 2 })).status, 404);
      assert.equal((await seed({ email: 'seeded@example.com', count: 300 })).status, 201);
      const history = await call(server, 'GET', `/v1/agents/sessions/${home.id}/messages?limit=1000`, { token });
      const rows = (history.body.items as any[]).filter((row) => /^(Question|Answer) /.test(row.content));
      assert.equal(rows.length, 300);
      assert.deepEqual(
        rows.slice(0, 2).map((row) => [row.role, row.content.split(':')[0]]),
        [
          ['user', 'Question 1'],
          ['assistant', 'Answer 1'],
        ],
      );
      const times = rows.map((row) => Date.parse(row.created_at));
      assert.ok(times.every((time, i) => i === 0 || time - times[i - 1]! === 600_000));
      assert.ok(Date.now() - times.at(-1)! < 700_000);
    } finally {
      await server.dispose();
    }
  });
});
