import assert from 'node:assert/strict';
import { describe, test } from 'node:test';
import { libraryKind } from '../src/platform/fileRoutes.ts';
import { call, converse, useAgentFixture } from './helpers.ts';

const fixture = useAgentFixture();

describe('agent configuration', () => {
  test('read-modify-write needs the current entity tag', async () => {
    const read = await call(fixture.server, 'GET', '/v1/agents/config', { token: fixture.token });
    const tag = read.headers.get('etag')!;
    assert.ok(tag);
    const changed = {
      ...read.body,
      agent: { ...read.body.agent, model: 'lumaro/scripted-thinker' },
      extra_member: { kept: true },
    };
    const written = await call(fixture.server, 'PUT', '/v1/agents/config', {
      token: fixture.token,
      body: changed,
      headers: { 'If-Match': tag },
    });
    assert.equal(written.status, 200);
    assert.deepEqual(written.body.extra_member, { kept: true });
    assert.notEqual(written.headers.get('etag'), tag);
    assert.equal(
      (await call(fixture.server, 'GET', '/v1/agents', { token: fixture.token })).body.model,
      'lumaro/scripted-thinker',
    );

    const cases: { name: string; body: unknown; headers: Record<string, string>; status: number; code: string }[] = [
      { name: 'stale tag', body: changed, headers: { 'If-Match': tag }, status: 409, code: 'config.version_conflict' },
      { name: 'no tag', body: changed, headers: {}, status: 428, code: 'config.if_match_required' },
      {
        name: 'heartbeat too often',
        body: { ...changed, heartbeat: { enabled: true, interval_minutes: 10 } },
        headers: { 'If-Match': written.headers.get('etag')! },
        status: 422,
        code: 'request.invalid',
      },
      {
        name: 'unknown model',
        body: { ...changed, agent: { ...changed.agent, model: 'nope' } },
        headers: { 'If-Match': written.headers.get('etag')! },
        status: 422,
        code: 'model.unknown',
      },
    ];
    for (const c of cases) {
      const answer = await call(fixture.server, 'PUT', '/v1/agents/config', {
        token: fixture.token,
        body: c.body,
        headers: c.headers,
      });
      assert.equal(answer.status, c.status, c.name);
      assert.equal(answer.body.code, c.code, c.name);
    }
  });
});

describe('files, search and notifications', () => {
  test('files made by the agent are listed, filtered, renamed, searched and deleted', async () => {
    await converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, 'a file and an app please');
    const all = await call(fixture.server, 'GET', '/v1/agents/files', { token: fixture.token });
    assert.equal(all.body.total, 2);
    const tools = await call(fixture.server, 'GET', '/v1/agents/files?kind=tool', { token: fixture.token });
    assert.deepEqual(
      tools.body.items.map((file: any) => file.filename),
      ['tip-calculator.app.html'],
    );
    assert.equal(tools.body.items[0].home, true);
    assert.equal(tools.body.items[0].origin, 'agent');

    const notes = all.body.items.find((file: any) => file.filename === 'notes.md');
    const renamed = await call(fixture.server, 'PATCH', `/v1/agents/attachments/${notes.id}`, {
      token: fixture.token,
      body: { title: '  Meeting notes ' },
    });
    assert.equal(renamed.body.title, 'Meeting notes');
    const found = await call(fixture.server, 'GET', '/v1/agents/search?q=meeting', { token: fixture.token });
    assert.deepEqual(
      found.body.files.map((file: any) => file.id),
      [notes.id],
    );
    const references = await call(fixture.server, 'GET', `/v1/agents/attachments/${notes.id}/references`, {
      token: fixture.token,
    });
    assert.deepEqual(references.body.items, [{ chat_id: fixture.home.chat_id, title: null, home: true }]);

    const messages = await call(fixture.server, 'GET', '/v1/agents/search?q=app%20please', { token: fixture.token });
    assert.ok(messages.body.messages.some((hit: any) => hit.role === 'user' && hit.snippet.includes('app please')));
    // Each found message carries the id its conversation's history knows it by, so the app can open it there.
    const history = await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages`, {
      token: fixture.token,
    });
    const known = new Set(history.body.items.map((row: any) => row.entry_id ?? row.id));
    for (const hit of messages.body.messages) assert.ok(known.has(hit.id), `${hit.id} is not in the history`);

    assert.equal(
      (await call(fixture.server, 'DELETE', `/v1/agents/attachments/${notes.id}`, { token: fixture.token })).status,
      204,
    );
    assert.equal(
      (await call(fixture.server, 'GET', `/v1/agents/attachments/${notes.id}`, { token: fixture.token })).status,
      404,
    );
    assert.equal((await call(fixture.server, 'GET', '/v1/agents/search?q=', { token: fixture.token })).status, 422);
  });

  test('replies and approvals leave notifications that can be read', async () => {
    await call(fixture.server, 'POST', '/v1/agents/notifications/read-all', { token: fixture.token });
    await converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, 'notify me');
    const page = await call(fixture.server, 'GET', '/v1/agents/notifications?unread_only=true', {
      token: fixture.token,
    });
    assert.equal(page.body.unread_count, 1);
    const [note] = page.body.items;
    assert.equal(note.kind, 'reply');
    assert.equal(note.chat_id, fixture.home.chat_id);
    const conversations = await call(fixture.server, 'GET', '/v1/agents/notifications/conversations', {
      token: fixture.token,
    });
    assert.deepEqual(conversations.body, [
      { chat_id: fixture.home.chat_id, unread_count: 1, has_pending_approval: false },
    ]);
    const read = await call(
      fixture.server,
      'POST',
      `/v1/agents/notifications/conversations/${fixture.home.chat_id}/read`,
      { token: fixture.token },
    );
    assert.deepEqual(read.body, { count: 1 });
    assert.equal(
      (await call(fixture.server, 'GET', `/v1/agents/notifications/${note.id}`, { token: fixture.token })).body
        .read_at !== null,
      true,
    );

    const prefs = await call(fixture.server, 'PATCH', '/v1/agents/notifications/preferences', {
      token: fixture.token,
      body: { replies: false, quiet_start_hour: 21 },
    });
    assert.equal(prefs.body.replies, false);
    assert.equal(prefs.body.quiet_start_hour, 21);
    const bad = await call(fixture.server, 'PATCH', '/v1/agents/notifications/preferences', {
      token: fixture.token,
      body: { quiet_end_hour: 24 },
    });
    assert.equal(bad.status, 422);
  });
});

test('library kinds of files', () => {
  const cases: [string, string, string | null][] = [
    ['tip.app.html', 'text/html', 'tool'],
    ['plan.UI.json', 'application/vnd.orvanel.ui+json', 'tool'],
    ['page.html', 'text/html', 'document'],
    ['photo.bin', 'image/png', 'image'],
    ['data.csv', 'text/csv', 'spreadsheet'],
    ['deck.pptx', 'application/octet-stream', 'presentation'],
    ['archive.zip', 'application/zip', null],
  ];
  for (const [name, type, kind] of cases) assert.equal(libraryKind(name, type), kind, name);
});

describe('generated apps', () => {
  test('app data saves with revisions, refuses stale saves and follows the current version', async () => {
    const { events } = await converse(
      fixture.server,
      fixture.token,
      fixture.stream,
      fixture.home.chat_id,
      'build an app',
    );
    const [tool] = events.find((event) => event.name === 'tool_end')!.data.attachments;
    const resolved = await call(fixture.server, 'POST', '/v1/agents/apps', {
      token: fixture.token,
      body: { attachment_id: tool.id },
    });
    assert.equal(resolved.status, 200);
    assert.equal(resolved.body.current_attachment.id, tool.id);
    const again = await call(fixture.server, 'POST', '/v1/agents/apps', {
      token: fixture.token,
      body: { attachment_id: tool.id },
    });
    assert.equal(again.body.id, resolved.body.id, 'one app per lineage');
    const appId = resolved.body.id;

    const empty = await call(fixture.server, 'GET', `/v1/agents/apps/${appId}/state`, { token: fixture.token });
    assert.deepEqual({ data: empty.body.data, revision: empty.body.revision }, { data: null, revision: 0 });
    const saved = await call(fixture.server, 'PUT', `/v1/agents/apps/${appId}/state`, {
      token: fixture.token,
      body: { attachment_id: tool.id, data: { tip: 18 }, revision: 0 },
    });
    assert.equal(saved.body.revision, 1);
    const stale = await call(fixture.server, 'PUT', `/v1/agents/apps/${appId}/state`, {
      token: fixture.token,
      body: { attachment_id: tool.id, data: { tip: 20 }, revision: 0 },
    });
    assert.equal(stale.status, 409);
    assert.equal(stale.body.code, 'app.state_conflict');

    // A newer version becomes current; saving through the old file is then a source conflict.
    const second = await converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, 'another app');
    const [newer] = second.events.find((event) => event.name === 'tool_end')!.data.attachments;
    const published = await call(fixture.server, 'POST', `/v1/agents/apps/${appId}/revisions`, {
      token: fixture.token,
      body: { attachment_id: newer.id, expected_current_attachment_id: tool.id },
    });
    assert.equal(published.body.current_attachment_id, newer.id);
    const old = await call(fixture.server, 'PUT', `/v1/agents/apps/${appId}/state`, {
      token: fixture.token,
      body: { attachment_id: tool.id, data: {}, revision: 1 },
    });
    assert.equal(old.body.code, 'app.source_conflict');
    const revisions = await call(fixture.server, 'GET', `/v1/agents/apps/${appId}/revisions`, { token: fixture.token });
    assert.deepEqual(
      revisions.body.items.map((item: any) => item.attachment_id),
      [newer.id, tool.id],
    );
    const wrongExpectation = await call(fixture.server, 'POST', `/v1/agents/apps/${appId}/restore`, {
      token: fixture.token,
      body: { attachment_id: tool.id, expected_current_attachment_id: tool.id },
    });
    assert.equal(wrongExpectation.status, 409);
    const restored = await call(fixture.server, 'POST', `/v1/agents/apps/${appId}/restore`, {
      token: fixture.token,
      body: { attachment_id: tool.id, expected_current_attachment_id: newer.id },
    });
    assert.equal(restored.body.current_attachment_id, tool.id);
    assert.equal(
      (await call(fixture.server, 'GET', `/v1/agents/apps/attachments/${newer.id}`, { token: fixture.token })).body.id,
      appId,
    );
  });

  test("the agent's revision becomes the current version of the earlier tool's app, keeping its data", async () => {
    const say = (text: string) => converse(fixture.server, fixture.token, fixture.stream, fixture.home.chat_id, text);
    const fileOf = async (text: string) =>
      (await say(text)).events.find((event) => event.name === 'tool_end')!.data.attachments[0];
    const first = await fileOf('build an app');
    const second = await fileOf('revise the tip calculator');
    assert.equal(second.filename, 'tip-calculator.app.html');
    assert.equal(second.title, 'Tip calculator (revised)');

    // Nobody opened the first file: its app is made, with the revision as the current version.
    const app = (
      await call(fixture.server, 'POST', '/v1/agents/apps', { token: fixture.token, body: { attachment_id: first.id } })
    ).body;
    assert.equal(app.current_attachment_id, second.id);
    const saved = await call(fixture.server, 'PUT', `/v1/agents/apps/${app.id}/state`, {
      token: fixture.token,
      body: { attachment_id: second.id, data: { tip: 12 }, revision: 0 },
    });
    assert.equal(saved.status, 200);

    const third = await fileOf('revise it again');
    const revisions = await call(fixture.server, 'GET', `/v1/agents/apps/${app.id}/revisions`, {
      token: fixture.token,
    });
    assert.deepEqual(
      revisions.body.items.map((item: any) => item.attachment_id),
      [third.id, second.id, first.id],
    );
    const state = await call(fixture.server, 'GET', `/v1/agents/apps/${app.id}/state`, { token: fixture.token });
    assert.deepEqual([state.body.data, state.body.revision], [{ tip: 12 }, 1]);
  });
});
