import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { GoTrueClient } from '@supabase/auth-js';
import { answerInBrowser, call, makeProof, startTestServer, type TestServer } from './helpers.ts';

let server: TestServer;
before(async () => {
  server = await startTestServer({ accessTokenTtl: 2 });
});
after(() => server.dispose());

function memoryStorage() {
  const items = new Map<string, string>();
  return {
    items,
    getItem: async (key: string) => items.get(key) ?? null,
    setItem: async (key: string, value: string) => void items.set(key, value),
    removeItem: async (key: string) => void items.delete(key),
  };
}

test('the official authentication client completes a desktop sign-in and manages the session', async () => {
  const storage = memoryStorage();
  const client = new GoTrueClient({
    url: `${server.url}/auth/v1`,
    headers: { apikey: server.key },
    storageKey: 'devplatform-test',
    storage,
    persistSession: true,
    autoRefreshToken: false,
    detectSessionInUrl: false,
  });

  const proof = makeProof();
  const created = await call(server, 'POST', '/v1/client/auth/requests', {
    body: { challenge: proof.challenge, state: proof.state },
  });
  await answerInBrowser(server, created.body.request_id, 'approve', 'client@example.com');
  const exchange = await call(server, 'POST', `/v1/client/auth/requests/${created.body.request_id}/exchange`, {
    body: { verifier: proof.verifier },
  });

  const verified = await client.verifyOtp({ token_hash: exchange.body.token_hash, type: 'email' });
  assert.equal(verified.error, null);
  assert.equal(verified.data.session?.user.email, 'client@example.com');
  assert.ok(storage.items.get('devplatform-test'), 'the session is persisted');

  const user = await client.getUser();
  assert.equal(user.error, null);
  assert.equal(user.data.user?.id, verified.data.session?.user.id);

  const updated = await client.updateUser({ data: { language: 'es' } });
  assert.equal(updated.error, null);
  assert.equal(updated.data.user?.user_metadata.language, 'es');

  // Once the short-lived access token is (nearly) expired, the library refreshes on its own when asked for the session.
  const before = verified.data.session!.access_token;
  await new Promise((resolve) => setTimeout(resolve, 2100));
  const { data: current, error } = await client.getSession();
  assert.equal(error, null);
  assert.notEqual(current.session?.access_token, before);
  assert.equal((await call(server, 'GET', '/v1/me', { token: current.session!.access_token })).status, 200);

  const out = await client.signOut({ scope: 'local' });
  assert.equal(out.error, null);
  assert.equal((await client.getSession()).data.session, null);
  assert.equal((await call(server, 'GET', '/v1/me', { token: current.session!.access_token })).status, 401);
});

test('a spent token hash gives the library an error and no session', async () => {
  const client = new GoTrueClient({
    url: `${server.url}/auth/v1`,
    headers: { apikey: server.key },
    storageKey: 'devplatform-test-2',
    storage: memoryStorage(),
    autoRefreshToken: false,
    detectSessionInUrl: false,
  });
  const result = await client.verifyOtp({ token_hash: 'not-a-real-hash', type: 'email' });
  assert.equal(result.data.session, null);
  assert.equal(result.error?.code, 'otp_expired');
});
