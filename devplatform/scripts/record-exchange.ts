/**
 * Records one conversation with the scripted agent: every event of the agent's
 * stream and the stored history afterwards, as a JSON fixture for the web UI's
 * conversation tests. Usage: node --import tsx scripts/record-exchange.ts OUT.json
 */
import { writeFileSync } from 'node:fs';
import { call, converse, EventStream, startTestServer, withAgent } from '../test/helpers.ts';

const out = process.argv[2];
if (!out) throw new Error('usage: record-exchange.ts OUT.json');

const server = await startTestServer();
try {
  const { token, home } = await withAgent(server);
  const stream = await EventStream.open(server, token);
  await converse(server, token, stream, home.chat_id, 'Hello there', 'client-1');

  const accepted = await call(server, 'POST', `/v1/agents/chats/${home.chat_id}/messages`, {
    token,
    body: { text: 'Please approve this and ask a helper, then fail', client_id: 'client-2' },
  });
  const assigned = await stream.next(
    (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
  );
  const runId = assigned.data.run_id as string;
  const approval = await stream.next((event) => event.name === 'approval' && event.data.status === 'pending');
  await call(server, 'POST', `/v1/agents/approvals/${approval.data.id}/resolve`, {
    token,
    body: { decision: 'approve' },
  });
  await stream.next((event) => event.name === 'run_persisted' && event.data.run_id === runId);
  const helper = await stream.next((event) => event.name === 'run_start' && event.data.source === 'job');
  await stream.next((event) => event.name === 'run_end' && event.data.run_id === helper.data.run_id);
  await stream
    .next(
      (event) => event.name === 'post' || (event.name === 'run_persisted' && event.data.run_id === helper.data.run_id),
      2000,
    )
    .catch(() => undefined);
  await new Promise((resolve) => setTimeout(resolve, 200));

  const history = await call(server, 'GET', `/v1/agents/sessions/${home.id}/messages?limit=1000`, { token });
  if (history.status !== 200) throw new Error(`history refused: ${history.status}`);
  const activity = await call(server, 'GET', '/v1/agents/activity?state=done&limit=100', { token });
  if (activity.status !== 200) throw new Error(`activity refused: ${activity.status}`);
  stream.close();
  const events = stream.events.map((event) => ({ type: event.name, ...event.data }));
  const recording = { chat_id: home.chat_id, events, history: history.body.items, finished_runs: activity.body.items };
  writeFileSync(out, `${JSON.stringify(recording, null, 2)}\n`);
} finally {
  await server.dispose();
}
