import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { nextRun } from '../src/platform/schedule.ts';
import { call, converse, useAgentFixture } from './helpers.ts';

const fixture = useAgentFixture();

describe('memories', () => {
  test('the agent remembers, the user lists and forgets with a version check', async () => {
    await converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, 'remember that I like tea');
    const list = await call(fixture.server, 'GET', '/v1/agents/memories?kind=topic', { token: fixture.token });
    assert.equal(list.body.total, 1);
    const [memory] = list.body.items;
    assert.equal(memory.origin, 'agent');
    assert.equal(memory.version, 1);
    const stale = await call(fixture.server, 'DELETE', `/v1/agents/memories/${memory.id}?version=2`, {
      token: fixture.token,
    });
    assert.equal(stale.status, 409);
    assert.equal(stale.body.code, 'memory.version_conflict');
    assert.equal(
      (await call(fixture.server, 'DELETE', `/v1/agents/memories/${memory.id}?version=1`, { token: fixture.token }))
        .status,
      204,
    );
    assert.equal(
      (await call(fixture.server, 'GET', `/v1/agents/memories/${memory.id}`, { token: fixture.token })).status,
      404,
    );
  });

  test('a memory edit reports its progress on the event stream', async () => {
    const created = await call(fixture.server, 'POST', '/v1/agents/memories', {
      token: fixture.token,
      body: { kind: 'person', title: 'Sam', summary: 'A friend' },
    });
    assert.equal(created.status, 201);
    const edit = await call(fixture.server, 'POST', '/v1/agents/memories/edits', {
      token: fixture.token,
      body: { edit_id: 'edit-1', text: 'Forget Sam', memory_id: created.body.id },
    });
    assert.deepEqual(edit.body, { edit_id: 'edit-1' });
    const working = await fixture.stream.next(
      (event) => event.name === 'memory_edit' && event.data.edit_id === 'edit-1',
    );
    assert.equal(working.data.finished, false);
    const done = await fixture.stream.next(
      (event) => event.name === 'memory_edit' && event.data.edit_id === 'edit-1' && event.data.finished,
    );
    assert.equal(done.data.changed, true);
    assert.equal(
      (await call(fixture.server, 'GET', `/v1/agents/memories/${created.body.id}`, { token: fixture.token })).status,
      404,
    );
    const bad = await call(fixture.server, 'POST', '/v1/agents/memories', {
      token: fixture.token,
      body: { kind: 'pet', title: 'Rex' },
    });
    assert.equal(bad.status, 422);
  });
});

describe('goals and ideas', () => {
  test('the agent sets a goal that the user can complete and delete', async () => {
    await converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, 'my goal is to read more');
    const goals = await call(fixture.server, 'GET', '/v1/agents/goals', { token: fixture.token });
    assert.equal(goals.body.items.length, 1);
    const [goal] = goals.body.items;
    const done = await call(fixture.server, 'PATCH', `/v1/agents/goals/${goal.id}`, {
      token: fixture.token,
      body: { status: 'done' },
    });
    assert.equal(done.body.status, 'done');
    assert.equal(typeof done.body.completed_at, 'string');
    assert.equal(
      (
        await call(fixture.server, 'PATCH', `/v1/agents/goals/${goal.id}`, {
          token: fixture.token,
          body: { title: '' },
        })
      ).status,
      422,
    );
    assert.equal(
      (await call(fixture.server, 'DELETE', `/v1/agents/goals/${goal.id}`, { token: fixture.token })).status,
      204,
    );
  });

  test('ideas can be refreshed once in a while, started in a side chat, snoozed and dismissed', async () => {
    const refreshed = await call(fixture.server, 'POST', '/v1/agents/ideas/refresh', { token: fixture.token });
    assert.equal(refreshed.status, 202);
    const tooSoon = await call(fixture.server, 'POST', '/v1/agents/ideas/refresh', { token: fixture.token });
    assert.equal(tooSoon.body.code, 'ideas.refresh_too_soon');
    const view = await call(fixture.server, 'GET', '/v1/agents/ideas', { token: fixture.token });
    assert.equal(view.body.items.length, 3);
    assert.equal(view.body.new_count, 3);
    const [first, second, third] = view.body.items;

    const started = await call(fixture.server, 'POST', `/v1/agents/ideas/${first.id}/start`, { token: fixture.token });
    assert.equal(started.body.idea.status, 'started');
    const assigned = await fixture.stream.next(
      (event) => event.data.request_id === started.body.request_id && event.data.status === 'assigned',
    );
    assert.equal(assigned.data.chat_id, started.body.idea.started_chat_id);

    assert.equal(
      (
        await call(fixture.server, 'POST', `/v1/agents/ideas/${second.id}/snooze`, {
          token: fixture.token,
          body: { days: 31 },
        })
      ).status,
      422,
    );
    assert.equal(
      (
        await call(fixture.server, 'POST', `/v1/agents/ideas/${second.id}/snooze`, {
          token: fixture.token,
          body: { days: 7 },
        })
      ).status,
      204,
    );
    assert.equal(
      (await call(fixture.server, 'POST', `/v1/agents/ideas/${third.id}/dismiss`, { token: fixture.token })).status,
      204,
    );
    await call(fixture.server, 'POST', '/v1/agents/ideas/seen', { token: fixture.token });
    const after = (await call(fixture.server, 'GET', '/v1/agents/ideas', { token: fixture.token })).body;
    assert.deepEqual(after.items, []);
    assert.deepEqual(
      after.in_progress.map((idea: any) => idea.id),
      [first.id],
    );
    assert.equal(after.new_count, 0);
    await call(fixture.server, 'POST', `/v1/agents/ideas/${third.id}/restore`, { token: fixture.token });
    assert.deepEqual(
      (await call(fixture.server, 'GET', '/v1/agents/ideas', { token: fixture.token })).body.items.map(
        (idea: any) => idea.id,
      ),
      [third.id],
    );
  });
});

describe('scheduled jobs', () => {
  test('a task runs on trigger in its own side chat as a "task" run', async () => {
    const created = await call(fixture.server, 'POST', '/v1/agents/jobs', {
      token: fixture.token,
      body: { prompt: 'Summarise the news', name: 'Brief', schedule: '0 8 * * 1-5' },
    });
    assert.equal(created.status, 201);
    assert.equal(created.body.kind, 'task');
    assert.equal(new Date(created.body.next_run_at).getUTCHours(), 8);
    const triggered = await call(fixture.server, 'POST', `/v1/agents/jobs/${created.body.id}/trigger`, {
      token: fixture.token,
    });
    assert.equal(triggered.status, 202);
    const start = await fixture.stream.next(
      (event) => event.name === 'run_start' && event.data.source === 'task' && event.data.label === 'Brief',
    );
    assert.equal(start.data.chat_id, triggered.body.chat_id);
    await fixture.stream.next((event) => event.name === 'run_persisted' && event.data.run_id === start.data.run_id);
    const listed = (await call(fixture.server, 'GET', '/v1/agents/jobs', { token: fixture.token })).body.items.find(
      (job: any) => job.id === created.body.id,
    );
    assert.equal(listed.last_run.run_id, start.data.run_id);
    assert.equal(listed.last_run.status, 'done');
  });

  test('a due reminder is posted in the home chat and completes', async () => {
    const runAt = new Date(Date.now() + 200).toISOString();
    const created = await call(fixture.server, 'POST', '/v1/agents/jobs', {
      token: fixture.token,
      body: { kind: 'reminder', prompt: 'Water the plants', name: 'Plants', run_at: runAt },
    });
    assert.equal(created.body.next_run_at, runAt);
    const post = await fixture.stream.next((event) => event.name === 'post' && event.data.label === 'Plants', 4000);
    assert.equal(post.data.chat_id, fixture.home.chat_id);
    assert.equal(post.data.source, 'reminder');
    const job = (await call(fixture.server, 'GET', '/v1/agents/jobs', { token: fixture.token })).body.items.find(
      (item: any) => item.id === created.body.id,
    );
    assert.equal(job.enabled, false);
    assert.equal(job.last_status, 'completed');
  });

  test('the form\'s empty "run_at" of a task and empty "schedule" of a one-time reminder stand for no value', async () => {
    const task = await call(fixture.server, 'POST', '/v1/agents/jobs', {
      token: fixture.token,
      body: { kind: 'task', prompt: 'x', name: 'x', schedule: '0 8 * * *', run_at: '', timezone: 'Asia/Tokyo' },
    });
    assert.equal(task.status, 201);
    assert.equal(new Date(task.body.next_run_at).getUTCHours(), 23);
    const runAt = new Date(Date.now() + 3_600_000).toISOString();
    const reminder = await call(fixture.server, 'POST', '/v1/agents/jobs', {
      token: fixture.token,
      body: { kind: 'reminder', prompt: 'y', schedule: '', run_at: runAt, timezone: 'UTC' },
    });
    assert.equal(reminder.status, 201);
    assert.equal(reminder.body.next_run_at, runAt);
  });

  test('bad jobs are refused', async () => {
    const cases = [
      {
        name: 'both schedule and run_at',
        body: { prompt: 'x', schedule: '0 8 * * *', run_at: new Date().toISOString() },
      },
      { name: 'neither', body: { prompt: 'x' } },
      { name: 'empty prompt', body: { prompt: '', schedule: '0 8 * * *' } },
      { name: 'bad time', body: { prompt: 'x', run_at: 'tomorrow' } },
      { name: 'bad kind', body: { prompt: 'x', kind: 'chore', schedule: '0 8 * * *' } },
      { name: 'unknown time zone', body: { prompt: 'x', schedule: '0 8 * * *', timezone: 'Mars/Olympus' } },
    ];
    for (const c of cases)
      assert.equal(
        (await call(fixture.server, 'POST', '/v1/agents/jobs', { token: fixture.token, body: c.body })).status,
        422,
        c.name,
      );
  });
});

test('next run of the cron subset', () => {
  const after = new Date('2026-03-04T09:30:00Z'); // a Wednesday
  const cases: [string, string | null][] = [
    ['0 8 * * *', '2026-03-05T08:00:00.000Z'],
    ['45 9 * * *', '2026-03-04T09:45:00.000Z'],
    ['0 * * * *', '2026-03-04T10:00:00.000Z'],
    ['0 8 * * 1-5', '2026-03-05T08:00:00.000Z'],
    ['0 8 * * 0', '2026-03-08T08:00:00.000Z'],
    ['0 8 * * 7', '2026-03-08T08:00:00.000Z'],
    ['0 8 1 * *', '2026-04-01T08:00:00.000Z'],
    ['0 8 * 2 *', null],
    ['*/5 * * * *', null],
    ['nonsense', null],
  ];
  for (const [cron, expected] of cases) assert.equal(nextRun(cron, after)?.toISOString() ?? null, expected, cron);
});

test("next run on the clock of the job's time zone", () => {
  const cases: [string, string, string, string][] = [
    ['0 8 * * *', '2026-03-04T09:30:00Z', 'America/New_York', '2026-03-04T13:00:00.000Z'],
    ['0 8 * * *', '2026-07-01T00:00:00Z', 'America/New_York', '2026-07-01T12:00:00.000Z'],
    ['0 8 15 * *', '2026-07-01T00:00:00Z', 'Asia/Tokyo', '2026-07-14T23:00:00.000Z'],
    ['0 8 * * 1', '2026-07-01T00:00:00Z', 'Asia/Tokyo', '2026-07-05T23:00:00.000Z'],
  ];
  for (const [cron, after, zone, expected] of cases)
    assert.equal(nextRun(cron, new Date(after), zone)?.toISOString(), expected, `${cron} in ${zone}`);
});
