import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { promisify } from 'node:util';
import { describe, test } from 'node:test';
import { GREETING } from '../src/agent/runtime.ts';
import { RUN_FAILURE } from '../src/agent/script.ts';
import { MAX_ATTACHMENT_BYTES } from '../src/platform/chatRoutes.ts';
import { call, converse, EventStream, nextOwnRunText, useAgentFixture } from './helpers.ts';

const fixture = useAgentFixture();

function types(events: { name: string }[]): string[] {
  return events.map((event) => event.name);
}

describe('a message and its streamed reply', () => {
  test('the reply streams text, is saved, and its history matches the receipt', async () => {
    const { requestId, runId, inputEntryId, events } = await converse(
      fixture.server,
      fixture.token,
      fixture.stream,
      fixture.home.chat_id,
      'Hello there',
    );
    const queued = fixture.stream.events.find(
      (event) => event.name === 'request_state' && event.data.request_id === requestId,
    );
    assert.equal(queued?.data.status, 'queued');
    assert.equal(queued?.data.run_id, null);

    // Every frame is named by its JSON type.
    for (const event of events) assert.equal(event.name, event.data.type);
    const sequence = types(events).filter((name) => name !== 'request_state');
    assert.equal(sequence[0], 'run_start');
    assert.deepEqual(sequence.slice(-2), ['run_end', 'run_persisted']);
    const text = events
      .filter((event) => event.name === 'text_delta')
      .map((event) => event.data.delta)
      .join('');
    assert.equal(text, 'You said: "Hello there".Done.');
    const end = events.find((event) => event.name === 'run_end')!;
    assert.equal(end.data.error, '');

    const receipt = events.find((event) => event.name === 'run_persisted')!;
    const history = await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=1000`, {
      token: fixture.token,
    });
    assert.equal(history.status, 200);
    const rows = history.body.items as any[];
    const user = rows.find((row) => row.request_id === requestId && row.role === 'user');
    assert.equal(user.entry_id, inputEntryId);
    assert.equal(user.content, 'Hello there');
    const saved = rows.filter((row) => row.run_id === runId && row.role !== 'user').map((row) => row.entry_id);
    assert.deepEqual(saved, receipt.data.entry_ids);
    const segments = events.filter((event) => event.name === 'response_end').map((event) => event.data.entry_id);
    assert.deepEqual(segments, saved);

    const status = await call(fixture.server, 'GET', `/v1/agents/chats/${fixture.home.chat_id}/requests/${requestId}`, {
      token: fixture.token,
    });
    assert.deepEqual(status.body, {
      request_id: requestId,
      chat_id: fixture.home.chat_id,
      run_id: runId,
      input_entry_id: inputEntryId,
      source: 'chat',
      label: null,
      error: null,
      status: 'assigned',
      reason: null,
    });
  });

  test('a repeated client identifier is acknowledged again but delivered once', async () => {
    const body = { text: 'Only once', client_id: 'client-id-duplicate' };
    const first = await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/messages`, {
      token: fixture.token,
      body,
    });
    const second = await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/messages`, {
      token: fixture.token,
      body,
    });
    assert.equal(first.status, 202);
    assert.deepEqual(second.body, first.body);
    assert.match(first.body.request_id, /^\d+-\d+$/);
    const assigned = await fixture.stream.next(
      (event) => event.data.request_id === first.body.request_id && event.data.status === 'assigned',
    );
    await fixture.stream.next((event) => event.name === 'run_persisted' && event.data.run_id === assigned.data.run_id);
    const history = await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=1000`, {
      token: fixture.token,
    });
    assert.equal(history.body.items.filter((row: any) => row.content === 'Only once').length, 1);
    // The same client identifier in another chat is a different message.
    const side = await call(fixture.server, 'POST', '/v1/agents/chats', { token: fixture.token, body: {} });
    const other = await call(fixture.server, 'POST', `/v1/agents/chats/${side.body.chat_id}/messages`, {
      token: fixture.token,
      body,
    });
    assert.notEqual(other.body.request_id, first.body.request_id);
  });

  test('messages sent together are answered one at a time, in order, on every open stream', async () => {
    const second = await EventStream.open(fixture.server, fixture.token);
    try {
      const texts = ['first of three', 'second of three', 'third of three'];
      const accepted: { request_id: string }[] = [];
      for (const text of texts) {
        accepted.push(
          (
            await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/messages`, {
              token: fixture.token,
              body: { text, client_id: text },
            })
          ).body,
        );
      }
      const runs: string[] = [];
      for (const ack of accepted) {
        const assigned = await fixture.stream.next(
          (event) => event.data.request_id === ack.request_id && event.data.status === 'assigned',
        );
        runs.push(assigned.data.run_id);
        await fixture.stream.next(
          (event) => event.name === 'run_persisted' && event.data.run_id === assigned.data.run_id,
        );
      }
      // Each run starts only after the previous one was saved.
      const position = (predicate: (event: { name: string; data: any }) => boolean) =>
        fixture.stream.events.findIndex(predicate);
      for (let i = 1; i < runs.length; i++) {
        const previousSaved = position((event) => event.name === 'run_persisted' && event.data.run_id === runs[i - 1]);
        const nextStarted = position((event) => event.name === 'run_start' && event.data.run_id === runs[i]);
        assert.ok(previousSaved < nextStarted, `run ${i + 1} starts after run ${i} is saved`);
      }
      await second.next((event) => event.name === 'run_persisted' && event.data.run_id === runs[2]);
      assert.deepEqual(
        second.events.filter((event) => runs.includes(event.data.run_id)).map((event) => event.name),
        fixture.stream.events.filter((event) => runs.includes(event.data.run_id)).map((event) => event.name),
      );
    } finally {
      second.close();
    }
  });

  test('an unknown request reads as unknown', async () => {
    const status = await call(fixture.server, 'GET', `/v1/agents/chats/${fixture.home.chat_id}/requests/1-1`, {
      token: fixture.token,
    });
    assert.equal(status.body.status, 'unknown');
    assert.equal(status.body.reason, 'unknown_or_expired');
  });

  test('history pages walk backwards with next_before_id', async () => {
    const all = (
      await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=1000`, {
        token: fixture.token,
      })
    ).body;
    const page = (
      await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=2`, {
        token: fixture.token,
      })
    ).body;
    assert.equal(page.total, all.total);
    assert.deepEqual(
      page.items.map((row: any) => row.id),
      all.items.slice(-2).map((row: any) => row.id),
    );
    const earlier = (
      await call(
        fixture.server,
        'GET',
        `/v1/agents/sessions/${fixture.home.id}/messages?limit=2&before_id=${page.next_before_id}`,
        { token: fixture.token },
      )
    ).body;
    assert.deepEqual(
      earlier.items.map((row: any) => row.id),
      all.items.slice(-4, -2).map((row: any) => row.id),
    );
    assert.equal(all.next_before_id, null);
  });

  test('the agent greets in the home chat when asked', async () => {
    const hello = await call(fixture.server, 'POST', '/v1/agents/hello', { token: fixture.token });
    assert.equal(hello.status, 202);
    const text = await nextOwnRunText(fixture.stream);
    assert.equal(text, GREETING);
  });
});

const execFileAsync = promisify(execFile);
const LIST_SOUND_ZIP =
  'import sys, zipfile, io, base64; z = zipfile.ZipFile(io.BytesIO(base64.b64decode(sys.argv[1]))); ' +
  'assert z.testzip() is None; print(*z.namelist(), sep=chr(10))';

describe('scripted steps', () => {
  test('"file" returns a downloadable attachment on the tool result', async () => {
    const { events } = await converse(
      fixture.server,
      fixture.token,
      fixture.stream,
      fixture.home.chat_id,
      'Please write a file',
    );
    const start = events.find((event) => event.name === 'tool_start')!;
    assert.equal(start.data.name, 'write_file');
    const end = events.find((event) => event.name === 'tool_end')!;
    assert.equal(end.data.tool_call_id, start.data.tool_call_id);
    assert.equal(end.data.is_error, false);
    const [file] = end.data.attachments;
    assert.equal(file.filename, 'notes.md');
    const download = await fetch(`${fixture.server.url}/v1/agents/attachments/${file.id}`, {
      headers: { Authorization: `Bearer ${fixture.token}` },
    });
    assert.equal(download.headers.get('content-type'), 'text/markdown');
    const bytes = Buffer.from(await download.arrayBuffer());
    assert.equal(bytes.length, file.size);
    assert.match(bytes.toString(), /Please write a file/);
  });

  test('"documents" returns a file of each kind, whose archives are sound', async () => {
    const { events } = await converse(
      fixture.server,
      fixture.token,
      fixture.stream,
      fixture.home.chat_id,
      'Send me the documents',
    );
    const files = events.filter((event) => event.name === 'tool_end').flatMap((event) => event.data.attachments);
    assert.deepEqual(
      files.map((file: { filename: string }) => file.filename),
      ['report.pdf', 'letter.docx', 'plan.pptx', 'budget.xlsx', 'swatch.png', 'total.py'],
    );
    const mainParts: Record<string, string> = {
      'letter.docx': 'word/document.xml',
      'plan.pptx': 'ppt/slides/slide2.xml',
      'budget.xlsx': 'xl/worksheets/sheet1.xml',
    };
    const downloads = await Promise.all(
      files.map(async (file: { id: string; filename: string; size: number }) => {
        const download = await fetch(`${fixture.server.url}/v1/agents/attachments/${file.id}`, {
          headers: { Authorization: `Bearer ${fixture.token}` },
        });
        return { file, bytes: Buffer.from(await download.arrayBuffer()) };
      }),
    );
    for (const { file, bytes } of downloads) {
      assert.equal(bytes.length, file.size, file.filename);
      const part = mainParts[file.filename];
      if (part === undefined) continue;
      // Python's zipfile checks every entry's checksum and the directory's offsets.
      const listed = (await execFileAsync('python3', ['-c', LIST_SOUND_ZIP, bytes.toString('base64')])).stdout;
      assert.ok(listed.split('\n').includes(part), `${file.filename} lacks ${part}`);
    }
  });

  test('"app" and "chart" produce interactive tool documents', async () => {
    const { events } = await converse(
      fixture.server,
      fixture.token,
      fixture.stream,
      fixture.home.chat_id,
      'an app and a chart',
    );
    const files = events.filter((event) => event.name === 'tool_end').flatMap((event) => event.data.attachments);
    assert.deepEqual(
      files.map((file: any) => [file.filename, file.media_type]),
      [
        ['tip-calculator.app.html', 'text/html'],
        ['savings.ui.json', 'application/vnd.orvanel.ui+json'],
      ],
    );
  });

  test('"fail" ends the run with an error after a failed tool call', async () => {
    const { runId, events } = await converse(
      fixture.server,
      fixture.token,
      fixture.stream,
      fixture.home.chat_id,
      'this will fail',
    );
    const failed = events.find((event) => event.name === 'tool_end')!;
    assert.equal(failed.data.is_error, true);
    assert.equal(failed.data.error_code, 'command_failed');
    assert.equal(events.find((event) => event.name === 'run_end')!.data.error, RUN_FAILURE);
    assert.equal(events.find((event) => event.name === 'run_persisted')!.data.error, RUN_FAILURE);
    const activity = await call(fixture.server, 'GET', `/v1/agents/activity/${runId}`, { token: fixture.token });
    assert.equal(activity.body.status, 'failed');
    assert.equal(activity.body.steps[0].is_error, true);
  });

  test('"helper" starts a helper run that reports progress and leaves a job result', async () => {
    const { events } = await converse(
      fixture.server,
      fixture.token,
      fixture.stream,
      fixture.home.chat_id,
      'ask a helper',
    );
    const delegated = events.find((event) => event.name === 'tool_end')!;
    const helperId = /\(helper id ([^)]+)\)/.exec(delegated.data.preview)![1];
    const helperStart = await fixture.stream.next(
      (event) => event.name === 'run_start' && event.data.helper_id === helperId,
    );
    assert.equal(helperStart.data.source, 'job');
    const ended = await fixture.stream.next(
      (event) => event.name === 'run_end' && event.data.run_id === helperStart.data.run_id,
    );
    assert.equal(ended.data.error, '');
    assert.ok(fixture.stream.of(helperStart.data.run_id).some((event) => event.name === 'run_status'));
    const history = await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=1000`, {
      token: fixture.token,
    });
    const result = history.body.items.find((row: any) => row.run_id === helperStart.data.run_id);
    assert.equal(result.custom_type, 'job-result');
    assert.equal(result.content, ended.data.output);
    const stop = await call(fixture.server, 'POST', `/v1/agents/helpers/${helperId}/stop`, { token: fixture.token });
    assert.equal(stop.status, 409);
    assert.equal(stop.body.code, 'helper.finished');
  });

  test('an interrupt stops a running reply with the error "interrupted"', async () => {
    const accepted = await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/messages`, {
      token: fixture.token,
      body: { text: 'go slow', client_id: 'slow-1' },
    });
    const start = await fixture.stream.next(
      (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
    );
    await fixture.stream.next((event) => event.name === 'run_status' && event.data.run_id === start.data.run_id);
    const interrupt = await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/interrupt`, {
      token: fixture.token,
    });
    assert.equal(interrupt.status, 202);
    assert.equal(interrupt.body.request_id, accepted.body.request_id);
    const end = await fixture.stream.next(
      (event) => event.name === 'run_end' && event.data.run_id === start.data.run_id,
    );
    assert.equal(end.data.error, 'interrupted');
    const activity = await call(fixture.server, 'GET', `/v1/agents/activity/${start.data.run_id}`, {
      token: fixture.token,
    });
    assert.equal(activity.body.status, 'stopped');
  });

  test('a reply stopped mid-text keeps the text sent so far as its entry', async () => {
    const accepted = await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/messages`, {
      token: fixture.token,
      body: { text: 'stamps', client_id: 'stamps-stop-1' },
    });
    const start = await fixture.stream.next(
      (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
    );
    const runId = start.data.run_id;
    const stamp = /\d{13}/;
    await fixture.stream.next(
      (event) => event.name === 'text_delta' && event.data.run_id === runId && stamp.test(event.data.delta),
    );
    await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/interrupt`, { token: fixture.token });
    const persisted = await fixture.stream.next(
      (event) => event.name === 'run_persisted' && event.data.run_id === runId,
    );
    assert.equal(persisted.data.error, 'interrupted');
    const segments = new Map<string, string>();
    for (const event of fixture.stream.of(runId).filter((each) => each.name === 'text_delta'))
      segments.set(event.data.segment_id, (segments.get(event.data.segment_id) ?? '') + event.data.delta);
    const history = await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=1000`, {
      token: fixture.token,
    });
    const replies = history.body.items.filter((row: any) => row.run_id === runId && row.role === 'assistant');
    assert.deepEqual(
      replies.map((row: any) => row.content),
      [...segments.values()],
    );
    assert.ok(stamp.test(replies.at(-1).content));
    assert.deepEqual(
      persisted.data.entry_ids,
      replies.map((row: any) => row.entry_id),
    );
  });
});

describe('approvals', () => {
  async function pendingApproval(text: string) {
    const accepted = await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/messages`, {
      token: fixture.token,
      body: { text, client_id: `${text}-${Date.now()}` },
    });
    const assigned = await fixture.stream.next(
      (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
    );
    const runId = assigned.data.run_id;
    const toolStart = await fixture.stream.next((event) => event.name === 'tool_start' && event.data.run_id === runId);
    const approval = await fixture.stream.next(
      (event) =>
        event.name === 'approval' &&
        event.data.status === 'pending' &&
        event.data.tool_call_id === toolStart.data.tool_call_id,
    );
    return { runId, approval: approval.data };
  }

  const cases = [
    { decision: 'approve', status: 'approved', isError: false },
    { decision: 'deny', status: 'denied', isError: true },
  ];
  for (const c of cases) {
    test(`the run waits for the decision, then continues (${c.decision})`, async () => {
      const { runId, approval } = await pendingApproval('please approve this');
      assert.equal(approval.tool_name, 'composio_execute');
      assert.equal(approval.action.name, 'composio:GMAIL_SEND_EMAIL');
      assert.equal(approval.action.category, 'send');
      const toolStart = fixture.stream.of(runId).find((event) => event.name === 'tool_start')!;
      assert.equal(approval.tool_call_id, toolStart.data.tool_call_id);

      // While waiting, the run does not end and the approval is listed.
      await new Promise((resolve) => setTimeout(resolve, 30));
      assert.ok(!fixture.stream.of(runId).some((event) => event.name === 'tool_end'));
      const listed = await call(fixture.server, 'GET', '/v1/agents/approvals', { token: fixture.token });
      assert.ok(listed.body.items.some((item: any) => item.id === approval.id && item.status === 'pending'));

      const resolved = await call(fixture.server, 'POST', `/v1/agents/approvals/${approval.id}/resolve`, {
        token: fixture.token,
        body: { decision: c.decision },
      });
      assert.equal(resolved.status, 200);
      assert.equal(resolved.body.status, c.status);
      assert.equal(typeof resolved.body.resolved_at, 'string');
      const outcome = await fixture.stream.next(
        (event) => event.name === 'approval' && event.data.id === approval.id && event.data.status !== 'pending',
      );
      assert.equal(outcome.data.status, c.status);
      const toolEnd = await fixture.stream.next(
        (event) => event.name === 'tool_end' && event.data.tool_call_id === approval.tool_call_id,
      );
      assert.equal(toolEnd.data.is_error, c.isError);
      await fixture.stream.next((event) => event.name === 'run_persisted' && event.data.run_id === runId);

      const twice = await call(fixture.server, 'POST', `/v1/agents/approvals/${approval.id}/resolve`, {
        token: fixture.token,
        body: { decision: 'approve' },
      });
      assert.equal(twice.status, 409);
      assert.equal(twice.body.code, 'approval.not_pending');
      const ofChat = await call(fixture.server, 'GET', `/v1/agents/approvals?chat_id=${fixture.home.chat_id}`, {
        token: fixture.token,
      });
      assert.equal(ofChat.body.items.find((item: any) => item.id === approval.id).status, c.status);
    });
  }
});

describe('side chats', () => {
  test('create, rename, archive, list and delete', async () => {
    const created = await call(fixture.server, 'POST', '/v1/agents/chats', {
      token: fixture.token,
      body: { title: 'Trip plans' },
    });
    assert.equal(created.status, 201);
    assert.notEqual(created.body.id, created.body.chat_id);
    const renamed = await call(fixture.server, 'PATCH', `/v1/agents/chats/${created.body.chat_id}`, {
      token: fixture.token,
      body: { title: 'Holiday' },
    });
    assert.equal(renamed.body.title, 'Holiday');
    const archived = await call(fixture.server, 'PATCH', `/v1/agents/chats/${created.body.chat_id}`, {
      token: fixture.token,
      body: { archived: true },
    });
    assert.equal(typeof archived.body.archived_at, 'string');
    const active = await call(fixture.server, 'GET', '/v1/agents/chats', { token: fixture.token });
    assert.ok(!active.body.items.some((chat: any) => chat.chat_id === created.body.chat_id));
    const old = await call(fixture.server, 'GET', '/v1/agents/chats?archived=true', { token: fixture.token });
    assert.ok(old.body.items.some((chat: any) => chat.chat_id === created.body.chat_id));
    assert.equal(
      (await call(fixture.server, 'DELETE', `/v1/agents/chats/${created.body.chat_id}`, { token: fixture.token }))
        .status,
      204,
    );
    assert.equal(
      (await call(fixture.server, 'DELETE', `/v1/agents/chats/${created.body.chat_id}`, { token: fixture.token }))
        .status,
      404,
    );
    // The home chat is not a side chat.
    assert.equal(
      (await call(fixture.server, 'DELETE', `/v1/agents/chats/${fixture.home.chat_id}`, { token: fixture.token }))
        .status,
      404,
    );
  });

  test('an attachment of the full 10 MiB is kept byte for byte and one byte more is refused', async () => {
    const upload = (size: number) => {
      const form = new FormData();
      const bytes = Buffer.alloc(size);
      for (let i = 0; i < size; i += 1) bytes[i] = (i * 7 + (i >> 16)) & 255;
      form.append('file', new Blob([bytes], { type: 'application/octet-stream' }), 'full.bin');
      const answer = fetch(`${fixture.server.url}/v1/agents/chats/${fixture.home.chat_id}/attachments`, {
        method: 'POST',
        headers: { Authorization: `Bearer ${fixture.token}` },
        body: form,
      });
      return { bytes, answer };
    };
    const full = upload(MAX_ATTACHMENT_BYTES);
    const accepted = await full.answer;
    assert.equal(accepted.status, 201);
    const attachment = await accepted.json();
    assert.equal(attachment.size, MAX_ATTACHMENT_BYTES);
    const download = await fetch(`${fixture.server.url}/v1/agents/attachments/${attachment.id}`, {
      headers: { Authorization: `Bearer ${fixture.token}` },
    });
    assert.ok(Buffer.from(await download.arrayBuffer()).equals(full.bytes), 'the file came back changed');

    const refused = await upload(MAX_ATTACHMENT_BYTES + 1).answer;
    assert.equal(refused.status, 413);
    assert.equal((await refused.json()).code, 'request.too_large');
  });

  test('an uploaded attachment travels with a message', async () => {
    const form = new FormData();
    form.append('file', new Blob(['col\n1\n'], { type: 'text/csv' }), 'data.csv');
    const upload = await fetch(`${fixture.server.url}/v1/agents/chats/${fixture.home.chat_id}/attachments`, {
      method: 'POST',
      headers: { Authorization: `Bearer ${fixture.token}` },
      body: form,
    });
    assert.equal(upload.status, 201);
    const attachment = await upload.json();
    assert.deepEqual(
      { ...attachment, id: undefined },
      { id: undefined, filename: 'data.csv', media_type: 'text/csv', size: 6, title: null },
    );
    const accepted = await call(fixture.server, 'POST', `/v1/agents/chats/${fixture.home.chat_id}/messages`, {
      token: fixture.token,
      body: { attachment_ids: [attachment.id], client_id: 'with-file' },
    });
    const assigned = await fixture.stream.next(
      (event) => event.data.request_id === accepted.body.request_id && event.data.status === 'assigned',
    );
    await fixture.stream.next((event) => event.name === 'run_persisted' && event.data.run_id === assigned.data.run_id);
    const history = await call(fixture.server, 'GET', `/v1/agents/sessions/${fixture.home.id}/messages?limit=1000`, {
      token: fixture.token,
    });
    const row = history.body.items.find((item: any) => item.entry_id === assigned.data.input_entry_id);
    assert.deepEqual(row.attachments, [attachment]);
  });
});
