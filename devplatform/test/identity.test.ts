import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { call, converse, nextOwnRunText, useAgentFixture } from './helpers.ts';

const fixture = useAgentFixture();

async function configure(change: (config: Record<string, Record<string, unknown>>) => void) {
  const current = await call(fixture.server, 'GET', '/v1/agents/config', { token: fixture.token });
  const config = current.body as Record<string, Record<string, unknown>>;
  change(config);
  const saved = await call(fixture.server, 'PUT', '/v1/agents/config', {
    token: fixture.token,
    body: config,
    headers: { 'If-Match': current.headers.get('etag')! },
  });
  assert.equal(saved.status, 200);
}

const replyTo = async (text: string) =>
  (await converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, text)).events
    .filter((event) => event.name === 'text_delta')
    .map((event) => event.data.delta)
    .join('');

describe('the scripted agent speaks of itself from its configuration', () => {
  test('a message about its model is answered with the configured model, before and after a change', async () => {
    assert.match(await replyTo('Which model?'), /I think with Standard \(lumaro\/scripted-standard\)\.$/);
    await configure((config) => (config.agent!.model = 'lumaro/scripted-thinker'));
    assert.match(await replyTo('Which model now?'), /I think with Thinker \(lumaro\/scripted-thinker\)\.$/);
    assert.doesNotMatch(await replyTo('Hello'), /I think with/);
  });

  test('the greeting carries the name the agent was given', async () => {
    await configure((config) => (config.agent!.name = 'Juno'));
    await call(fixture.server, 'POST', '/v1/agents/hello', { token: fixture.token });
    const text = await nextOwnRunText(fixture.stream);
    assert.equal(text, "Hi, I'm Juno. Tell me what you'd like to work on.");
  });
});
