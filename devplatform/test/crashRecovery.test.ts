import assert from 'node:assert/strict';
import { spawn, type ChildProcess } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { after, describe, it } from 'node:test';
import { call, EventStream, withAgent, type StreamEvent, type TestServer } from './helpers.ts';

const KEY = 'sb_publishable_crash_test';
const STAMP = /\b1\d{12}\b/g;

/** The platform as its own process, so that it can be killed outright. */
async function launch(dataFile: string): Promise<{ url: string; key: string; child: ChildProcess }> {
  const child = spawn(
    process.execPath,
    ['--import', 'tsx', 'src/main.ts', '--port', '0', '--data', dataFile, '--step-ms', '20', '--publishable-key', KEY],
    { cwd: join(import.meta.dirname, '..'), stdio: ['ignore', 'pipe', 'inherit'] },
  );
  for await (const line of createInterface({ input: child.stdout! })) {
    const url = /listening on (\S+)/.exec(line)?.[1];
    if (url) return { url, key: KEY, child };
  }
  throw new Error('the platform did not start');
}

async function crash(child: ChildProcess): Promise<void> {
  const ended = new Promise((done) => child.once('exit', done));
  child.kill('SIGKILL');
  await ended;
}

const stamps = (events: StreamEvent[]) =>
  events.filter((event) => event.name === 'text_delta').flatMap((event) => event.data.delta.match(STAMP) ?? []);

describe('a platform killed mid-reply', () => {
  const folder = mkdtempSync(join(tmpdir(), 'devplatform-crash-'));
  const children: ChildProcess[] = [];
  after(() => {
    for (const child of children) child.kill('SIGKILL');
    rmSync(folder, { recursive: true, force: true });
  });

  const cases = [
    {
      name: 'carries a reply cut short inside its text on, so the stored reply is whole',
      message: 'Write out the stamps',
      cutWhen: (events: StreamEvent[]) => stamps(events).length >= 5,
      status: 'done',
    },
    {
      name: 'leaves a reply cut short while a tool waits for approval stopped',
      message: 'approve it',
      cutWhen: (events: StreamEvent[]) => events.some((event) => event.name === 'approval'),
      status: 'stopped',
    },
  ];

  for (const [index, { name, message, cutWhen, status }] of cases.entries()) {
    it(name, async () => {
      const dataFile = join(folder, `platform-${index}.sqlite`);
      let platform = await launch(dataFile);
      children.push(platform.child);
      const { token, home } = await withAgent(platform as unknown as TestServer);
      let stream = await EventStream.open(platform, token);
      const accepted = await call(platform, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
        token,
        body: { text: message, client_id: 'c1' },
      });
      const assigned = await stream.next(
        (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
      );
      const runId = assigned.data.run_id as string;
      await stream.next(() => cutWhen(stream.events), 10_000);
      await crash(platform.child);
      stream.close();
      const before = stream.of(runId);

      platform = await launch(dataFile);
      children.push(platform.child);
      stream = await EventStream.open(platform, token);
      if (status === 'done')
        await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === runId, 20_000);
      const activity = await call(platform, 'GET', `/v1/agents/activity/${runId}`, { token });
      assert.equal(activity.body.status, status);
      if (status !== 'done') return;

      // The carried-on run continues the same text segment where the stream left it.
      const again = stream.of(runId);
      const segments = (events: StreamEvent[]) =>
        events.filter((event) => event.name === 'text_delta').map((event) => event.data.segment_id);
      assert.equal(segments(again)[0], segments(before).at(-1));
      const history = (await call(platform, 'GET', `/v1/agents/sessions/${home.id}/messages`, { token })).body;
      const replies = (history.items ?? history).filter((row: any) => row.role === 'assistant' && row.run_id === runId);
      assert.deepEqual(
        replies.map((row: any) => row.content.replace(STAMP, 'N').replace(/( N)+/, ' N…')),
        [`You said: "${message}".`, ' N…', 'Done.'],
      );
      const stored: string[] = replies[1].content.match(STAMP);
      assert.equal(stored.length, 200, 'every stamp once');
      assert.deepEqual(
        stored.slice(0, stamps(before).length),
        stamps(before),
        'the words sent before the crash are kept',
      );
      assert.deepEqual(stored.slice(-stamps(again).length), stamps(again), 'the words after it end the text');
      assert.ok(
        stored.every((stamp, at) => at === 0 || stamp >= stored[at - 1]!),
        'no word comes twice or out of order',
      );
    });
  }
});
