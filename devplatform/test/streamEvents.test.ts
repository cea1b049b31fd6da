import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { call, EventStream, startTestServer, withAgent, type StreamEvent, type TestServer } from './helpers.ts';

// The web client's own validator of stream events (loaded by path: it is not part of this package's build).
const EVENTS_MODULE = new URL('../../web/packages/client/src/wire/events.ts', import.meta.url).href;
type ParseEvent = (value: unknown, eventName?: string) => unknown;

/**
 * One session that makes the scripted agent produce every kind of event the desktop's stream hub handles:
 * a reply with an approval, a retried tool, a repeated post and a helper; then, in a side chat, a reply
 * interrupted by the user, a queued message and one left unanswered when the chat is deleted.
 */
describe('the agent event stream', () => {
  let server: TestServer;
  let stream: EventStream;
  let parse: ParseEvent;
  let secondRun: string;

  before(async () => {
    parse = ((await import(EVENTS_MODULE)) as { parsePlatformEvent: ParseEvent }).parsePlatformEvent;
    server = await startTestServer();
    const { token, home } = await withAgent(server);
    stream = await EventStream.open(server, token);
    const send = async (chatId: string, text: string) => {
      const accepted = await call(server, 'POST', `/v1/agents/chats/${chatId}/messages`, { token, body: { text } });
      assert.equal(accepted.status, 202);
      return accepted.body.request_id as string;
    };
    const runOf = async (requestId: string) =>
      (await stream.next((event) => event.data.request_id === requestId && event.data.status === 'assigned')).data
        .run_id as string;

    const main = await runOf(
      await send(home.chat_id, 'Please approve this, retry the page, announce it and ask a helper'),
    );
    const approval = await stream.next((event) => event.name === 'approval' && event.data.status === 'pending');
    await call(server, 'POST', `/v1/agents/approvals/${approval.data.id}/resolve`, {
      token,
      body: { decision: 'approve' },
    });
    await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === main, 10_000);
    const helper = await stream.next((event) => event.name === 'run_start' && event.data.source === 'job');
    await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === helper.data.run_id, 10_000);

    const side = (await call(server, 'POST', '/v1/agents/chats', { token, body: {} })).body.chat_id as string;
    const slow = await send(side, 'slow one');
    const second = await send(side, 'second');
    const third = await send(side, 'third');
    const slowRun = await runOf(slow);
    await stream.next((event) => event.name === 'run_status' && event.data.run_id === slowRun);
    await call(server, 'POST', `/v1/agents/chats/${side}/interrupt`, { token });
    await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === slowRun);
    secondRun = await runOf(second);
    // Deleted mid-text: the reply is cut short and still ends as a run.
    await stream.next((event) => event.name === 'text_delta' && event.data.run_id === secondRun);
    assert.equal((await call(server, 'DELETE', `/v1/agents/chats/${side}`, { token })).status, 204);
    await stream.next((event) => event.data.request_id === third && event.data.status === 'unanswered');
    await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === secondRun);
  });

  after(async () => {
    stream?.close();
    await server?.dispose();
  });

  const kinds = (events: StreamEvent[]) =>
    events.map((event) => {
      const data = event.data;
      if (event.name === 'request_state' || event.name === 'approval') return `${event.name} ${data.status}`;
      if (event.name === 'run_start') return `run_start ${data.source}`;
      if (event.name === 'tool_end') return `tool_end ${data.is_error ? 'failed' : 'done'}`;
      if (event.name === 'run_end') return `run_end ${data.error === '' ? 'done' : data.error}`;
      return event.name;
    });

  test('every frame matches the client event schema of its name', () => {
    const refused = stream.events.flatMap((event) => {
      try {
        parse(event.data, event.name);
        return [];
      } catch (error) {
        return [`${event.name}: ${(error as Error).message}`];
      }
    });
    assert.deepEqual(refused, []);
  });

  test('every event kind the conversation handles is produced', () => {
    const seen = new Set(kinds(stream.events));
    const expected = [
      'request_state queued',
      'request_state assigned',
      'request_state unanswered',
      'run_start chat',
      'run_start job',
      'text_delta',
      'response_end',
      'tool_start',
      'tool_end done',
      'tool_end failed',
      'run_status',
      'approval pending',
      'approval approved',
      'post',
      'run_end done',
      'run_end interrupted',
      'run_persisted',
    ];
    assert.deepEqual(
      expected.filter((kind) => !seen.has(kind)),
      [],
    );
  });

  test("a reply cut short by its chat's deletion ends as interrupted", () => {
    const ends = stream.of(secondRun).filter((event) => event.name === 'run_end');
    assert.deepEqual(
      ends.map((event) => event.data.error),
      ['interrupted'],
    );
  });

  test('a reply has several text segments, a tool retried after a failure, and a post delivered twice', () => {
    const main = stream.events.find((event) => event.name === 'run_start' && event.data.source === 'chat')!.data.run_id;
    const ofMain = stream.of(main);
    assert.ok(
      new Set(ofMain.filter((event) => event.name === 'text_delta').map((event) => event.data.segment_id)).size >= 2,
    );
    const fetches = ofMain
      .filter((event) => event.name === 'tool_start' && event.data.name === 'web_fetch')
      .map((event) => event.data.tool_call_id);
    const outcomes = fetches.map(
      (id) => ofMain.find((event) => event.name === 'tool_end' && event.data.tool_call_id === id)!.data.is_error,
    );
    assert.deepEqual(outcomes, [true, false]);
    const posts = stream.events.filter((event) => event.name === 'post').map((event) => event.data.id);
    assert.equal(posts.length, 2);
    assert.equal(new Set(posts).size, 1);
    const delegate = ofMain.find((event) => event.name === 'tool_start' && event.data.name === 'delegate');
    assert.ok(delegate, 'the helper is started by "delegate"');
  });
});
