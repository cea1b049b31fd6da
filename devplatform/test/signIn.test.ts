import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { answerInBrowser, authCall, call, makeProof, signIn, startTestServer, type TestServer } from './helpers.ts';

describe('desktop sign-in round trip', () => {
  let server: TestServer;
  before(async () => {
    server = await startTestServer();
  });
  after(() => server.dispose());

  test('create, approve through the page, exchange, verify, then use the session', async () => {
    const proof = makeProof();
    const created = await call(server, 'POST', '/v1/client/auth/requests', {
      body: { challenge: proof.challenge, state: proof.state },
    });
    assert.equal(created.status, 201);
    const { request_id: requestId, authorize_url: authorizeUrl, verification_code: code } = created.body;
    assert.match(requestId, /^[A-Za-z0-9_-]{43}$/);

    // The address is exactly the dashboard's /desktop/sign-in with the single query parameter "request".
    const config = await call(server, 'GET', '/v1/client/configuration');
    const expected = new URL('/desktop/sign-in', config.body.dashboard_url);
    expected.searchParams.set('request', requestId);
    assert.equal(authorizeUrl, expected.toString());

    const page = await fetch(authorizeUrl);
    assert.equal(page.status, 200);
    assert.ok((await page.text()).includes(code), 'the page shows the verification code');

    const pending = await call(server, 'POST', `/v1/client/auth/requests/${requestId}/exchange`, {
      body: { verifier: proof.verifier },
    });
    assert.deepEqual(pending.body, { status: 'pending' });

    const approval = await answerInBrowser(server, requestId, 'approve', 'Ada@Example.com');
    assert.equal(approval.status, 303);
    const callback = new URL(approval.location!);
    assert.equal(callback.protocol, 'app.lumaro.desktop:');
    assert.equal(callback.host, 'auth');
    assert.equal(callback.pathname, '/complete');
    assert.deepEqual([...callback.searchParams.keys()].sort(), ['request', 'state']);
    assert.equal(callback.searchParams.get('request'), requestId);
    assert.equal(callback.searchParams.get('state'), proof.state);

    const approved = await call(server, 'POST', `/v1/client/auth/requests/${requestId}/exchange`, {
      body: { verifier: proof.verifier },
    });
    assert.equal(approved.body.status, 'approved');
    assert.equal(typeof approved.body.token_hash, 'string');

    const verified = await authCall(server, 'POST', '/verify', {
      body: { type: 'email', token_hash: approved.body.token_hash },
    });
    assert.equal(verified.status, 200);
    assert.equal(verified.body.user.email, 'ada@example.com');
    assert.equal(verified.body.token_type, 'bearer');

    // The token hash is one-time: a second verification fails and the exchange now reports the request as spent.
    const again = await authCall(server, 'POST', '/verify', {
      body: { type: 'email', token_hash: approved.body.token_hash },
    });
    assert.equal(again.status, 403);
    assert.equal(again.body.code, 'otp_expired');
    const spent = await call(server, 'POST', `/v1/client/auth/requests/${requestId}/exchange`, {
      body: { verifier: proof.verifier },
    });
    assert.deepEqual(spent.body, { status: 'expired' });

    const me = await call(server, 'GET', '/v1/me', { token: verified.body.access_token });
    assert.equal(me.status, 200);
    assert.equal(me.body.customer_id, null);
  });

  test('a declined request answers "denied"', async () => {
    const proof = makeProof();
    const created = await call(server, 'POST', '/v1/client/auth/requests', {
      body: { challenge: proof.challenge, state: proof.state },
    });
    const declined = await answerInBrowser(server, created.body.request_id, 'decline');
    assert.equal(declined.status, 200);
    assert.equal(declined.location, null);
    const exchange = await call(server, 'POST', `/v1/client/auth/requests/${created.body.request_id}/exchange`, {
      body: { verifier: proof.verifier },
    });
    assert.deepEqual(exchange.body, { status: 'denied' });
    // A decided request cannot be answered again from the page.
    assert.equal((await answerInBrowser(server, created.body.request_id, 'approve')).status, 409);
  });

  test('a wrong verifier is refused and reveals nothing', async () => {
    const proof = makeProof();
    const created = await call(server, 'POST', '/v1/client/auth/requests', {
      body: { challenge: proof.challenge, state: proof.state },
    });
    await answerInBrowser(server, created.body.request_id, 'approve');
    const exchange = await call(server, 'POST', `/v1/client/auth/requests/${created.body.request_id}/exchange`, {
      body: { verifier: makeProof().verifier },
    });
    assert.equal(exchange.status, 400);
    assert.equal(exchange.body.code, 'auth_request.verifier_mismatch');
    assert.equal(exchange.body.token_hash, undefined);
  });

  test('bad sign-in requests get problem documents', async () => {
    const proof = makeProof();
    const cases: { name: string; path: string; body: unknown; status: number; code: string }[] = [
      {
        name: 'short challenge',
        path: '/v1/client/auth/requests',
        body: { challenge: 'abc', state: proof.state },
        status: 422,
        code: 'request.invalid',
      },
      {
        name: 'state with padding',
        path: '/v1/client/auth/requests',
        body: { challenge: proof.challenge, state: `${proof.state}=` },
        status: 422,
        code: 'request.invalid',
      },
      {
        name: 'missing state',
        path: '/v1/client/auth/requests',
        body: { challenge: proof.challenge },
        status: 422,
        code: 'request.invalid',
      },
      {
        name: 'unknown request',
        path: `/v1/client/auth/requests/${'a'.repeat(43)}/exchange`,
        body: { verifier: proof.verifier },
        status: 404,
        code: 'auth_request.not_found',
      },
      {
        name: 'malformed request id',
        path: '/v1/client/auth/requests/short/exchange',
        body: { verifier: proof.verifier },
        status: 422,
        code: 'request.invalid',
      },
    ];
    for (const c of cases) {
      const answer = await call(server, 'POST', c.path, { body: c.body });
      assert.equal(answer.status, c.status, c.name);
      assert.equal(answer.body.code, c.code, c.name);
      assert.equal(answer.headers.get('content-type'), 'application/problem+json', c.name);
    }
  });

  test('the page refuses unknown requests', async () => {
    assert.equal((await fetch(`${server.url}/desktop/sign-in?request=${'b'.repeat(43)}`)).status, 404);
    assert.equal((await fetch(`${server.url}/desktop/sign-in`)).status, 404);
  });
});

describe('sign-in request expiry', () => {
  let server: TestServer;
  before(async () => {
    server = await startTestServer({ signInRequestTtlMs: 50 });
  });
  after(() => server.dispose());

  test('an unanswered request expires and can no longer be approved', async () => {
    const proof = makeProof();
    const created = await call(server, 'POST', '/v1/client/auth/requests', {
      body: { challenge: proof.challenge, state: proof.state },
    });
    await new Promise((resolve) => setTimeout(resolve, 80));
    const exchange = await call(server, 'POST', `/v1/client/auth/requests/${created.body.request_id}/exchange`, {
      body: { verifier: proof.verifier },
    });
    assert.deepEqual(exchange.body, { status: 'expired' });
    assert.equal((await answerInBrowser(server, created.body.request_id, 'approve')).status, 410);
  });
});

describe('sessions of the authentication service', () => {
  let server: TestServer;
  before(async () => {
    server = await startTestServer();
  });
  after(() => server.dispose());

  test('refresh tokens rotate, and replaying a spent one ends the session', async () => {
    const session = await signIn(server, 'rotate@example.com');
    const first = await authCall(server, 'POST', '/token?grant_type=refresh_token', {
      body: { refresh_token: session.refresh_token },
    });
    assert.equal(first.status, 200);
    assert.notEqual(first.body.refresh_token, session.refresh_token);
    assert.equal(first.body.user.id, session.user.id);

    const replay = await authCall(server, 'POST', '/token?grant_type=refresh_token', {
      body: { refresh_token: session.refresh_token },
    });
    assert.equal(replay.status, 400);
    assert.equal(replay.body.code, 'refresh_token_already_used');
    // The replay ended the session: the newest pair is no longer usable either.
    const after = await authCall(server, 'POST', '/token?grant_type=refresh_token', {
      body: { refresh_token: first.body.refresh_token },
    });
    assert.equal(after.status, 400);
    assert.equal(
      (await authCall(server, 'GET', '/user', { token: first.body.access_token })).body.code,
      'session_not_found',
    );
  });

  test('sign-out scopes end this, the other, or every session', async () => {
    const cases: { scope: string; self: boolean; others: boolean }[] = [
      { scope: 'local', self: false, others: true },
      { scope: 'others', self: true, others: false },
      { scope: 'global', self: false, others: false },
    ];
    for (const c of cases) {
      const email = `scope-${c.scope}@example.com`;
      const mine = await signIn(server, email);
      const other = await signIn(server, email);
      const out = await authCall(server, 'POST', `/logout?scope=${c.scope}`, { token: mine.access_token });
      assert.equal(out.status, 204, c.scope);
      assert.equal(
        (await call(server, 'GET', '/v1/me', { token: mine.access_token })).status,
        c.self ? 200 : 401,
        `${c.scope}: this device`,
      );
      assert.equal(
        (await call(server, 'GET', '/v1/me', { token: other.access_token })).status,
        c.others ? 200 : 401,
        `${c.scope}: other device`,
      );
      const refreshed = await authCall(server, 'POST', '/token?grant_type=refresh_token', {
        body: { refresh_token: other.refresh_token },
      });
      assert.equal(refreshed.status, c.others ? 200 : 400, `${c.scope}: other device's refresh`);
    }
  });

  test('user updates change e-mail, password and profile metadata', async () => {
    const session = await signIn(server, 'update@example.com');
    const updated = await authCall(server, 'PUT', '/user', {
      token: session.access_token,
      body: { email: 'renamed@example.com', password: 'correct horse', data: { language: 'es' } },
    });
    assert.equal(updated.status, 200);
    assert.equal(updated.body.email, 'renamed@example.com');
    assert.deepEqual(updated.body.user_metadata, { language: 'es' });
    const fetched = await authCall(server, 'GET', '/user', { token: session.access_token });
    assert.equal(fetched.body.email, 'renamed@example.com');

    const password = await authCall(server, 'POST', '/token?grant_type=password', {
      body: { email: 'renamed@example.com', password: 'correct horse' },
    });
    assert.equal(password.status, 200);
    const wrong = await authCall(server, 'POST', '/token?grant_type=password', {
      body: { email: 'renamed@example.com', password: 'nope' },
    });
    assert.equal(wrong.body.code, 'invalid_credentials');

    await signIn(server, 'taken@example.com');
    const clash = await authCall(server, 'PUT', '/user', {
      token: session.access_token,
      body: { email: 'taken@example.com' },
    });
    assert.equal(clash.status, 422);
    assert.equal(clash.body.code, 'email_exists');
    const weak = await authCall(server, 'PUT', '/user', { token: session.access_token, body: { password: '123' } });
    assert.equal(weak.body.code, 'weak_password');
  });

  test('the publishable key is required and checked', async () => {
    const missing = await call(server, 'POST', '/auth/v1/token?grant_type=refresh_token', {
      body: { refresh_token: 'x' },
    });
    assert.equal(missing.status, 401);
    assert.equal(missing.body.code, 'no_api_key');
    const wrong = await call(server, 'POST', '/auth/v1/token?grant_type=refresh_token', {
      body: { refresh_token: 'x' },
      headers: { apikey: 'sb_publishable_wrong' },
    });
    assert.equal(wrong.body.code, 'invalid_api_key');
  });

  test('bad authentication input is answered, never crashes', async () => {
    const cases: {
      name: string;
      method: string;
      path: string;
      raw?: string;
      body?: unknown;
      token?: string;
      status: number;
      code: string;
    }[] = [
      { name: 'invalid JSON', method: 'POST', path: '/verify', raw: '{', status: 400, code: 'bad_json' },
      {
        name: 'missing token hash',
        method: 'POST',
        path: '/verify',
        body: { type: 'email' },
        status: 400,
        code: 'validation_failed',
      },
      {
        name: 'unknown token hash',
        method: 'POST',
        path: '/verify',
        body: { type: 'email', token_hash: 'abc' },
        status: 403,
        code: 'otp_expired',
      },
      {
        name: 'unknown grant',
        method: 'POST',
        path: '/token?grant_type=magic',
        body: {},
        status: 400,
        code: 'unsupported_grant_type',
      },
      {
        name: 'unknown refresh token',
        method: 'POST',
        path: '/token?grant_type=refresh_token',
        body: { refresh_token: 'nope' },
        status: 400,
        code: 'refresh_token_not_found',
      },
      {
        name: 'refresh token of wrong type',
        method: 'POST',
        path: '/token?grant_type=refresh_token',
        body: { refresh_token: 5 },
        status: 400,
        code: 'validation_failed',
      },
      { name: 'forged access token', method: 'GET', path: '/user', token: 'a.b.c', status: 403, code: 'bad_jwt' },
      { name: 'no bearer', method: 'GET', path: '/user', status: 401, code: 'no_authorization' },
      {
        name: 'unknown scope',
        method: 'POST',
        path: '/logout?scope=all',
        token: 'a.b.c',
        status: 400,
        code: 'validation_failed',
      },
    ];
    for (const c of cases) {
      const answer = await authCall(server, c.method, c.path, { raw: c.raw, body: c.body, token: c.token });
      assert.equal(answer.status, c.status, c.name);
      assert.equal(answer.body.code, c.code, c.name);
    }
  });
});

describe('access token expiry', () => {
  let server: TestServer;
  before(async () => {
    server = await startTestServer({ accessTokenTtl: 1 });
  });
  after(() => server.dispose());

  test('an expired access token is refused until it is refreshed', async () => {
    const session = await signIn(server, 'short@example.com');
    assert.equal((await call(server, 'GET', '/v1/me', { token: session.access_token })).status, 200);
    await new Promise((resolve) => setTimeout(resolve, 2100));
    const refused = await call(server, 'GET', '/v1/me', { token: session.access_token });
    assert.equal(refused.status, 401);
    assert.equal(refused.body.code, 'auth.unauthorized');
    const refreshed = await authCall(server, 'POST', '/token?grant_type=refresh_token', {
      body: { refresh_token: session.refresh_token },
    });
    assert.equal((await call(server, 'GET', '/v1/me', { token: refreshed.body.access_token })).status, 200);
  });
});
