import type { App } from '../app.ts';
import { isEmail } from '../auth/users.ts';
import { readBytes } from '../http/body.ts';
import type { Reply, Router } from '../http/router.ts';
import { callbackUrl, decide, findDesktopRequest, isExpired, isProof } from './desktopSignIn.ts';

export const DEFAULT_SIGN_IN_EMAIL = 'developer@lumaro.test';

function escape(text: string): string {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function page(status: number, title: string, content: string): Reply {
  const body = `<!doctype html>
<html lang="en"><head><meta charset="utf-8"><meta name="viewport" content="width=device-width, initial-scale=1">
<title>${escape(title)} · Lumaro</title>
<style>
body{font-family:system-ui,sans-serif;background:#f6f5f2;color:#1d1d1b;display:flex;justify-content:center;padding:4rem 1rem}
main{background:#fff;border-radius:12px;padding:2rem;max-width:26rem;width:100%;box-shadow:0 1px 4px #0002}
.code{font:600 2rem ui-monospace,monospace;letter-spacing:.15em;text-align:center;margin:1rem 0}
label{display:block;margin:1rem 0 .25rem}input{width:100%;padding:.5rem;font-size:1rem;box-sizing:border-box}
.actions{display:flex;gap:.5rem;margin-top:1.5rem}button{flex:1;padding:.6rem;font-size:1rem;border-radius:8px;border:1px solid #999;cursor:pointer}
button[value=approve]{background:#1d1d1b;color:#fff}
</style></head><body><main><h1>${escape(title)}</h1>${content}</main></body></html>`;
  return { status, body, headers: { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' } };
}

/** The browser page that shows a desktop sign-in request's code and lets the user approve or decline it. */
export function signInPageRoutes(app: App, router: Router): void {
  router.get('/desktop/sign-in', (ctx) => {
    const id = ctx.url.searchParams.get('request') ?? '';
    const row = isProof(id, 43, 43) ? findDesktopRequest(app.db, id) : undefined;
    if (!row)
      return page(404, 'Sign-in request not found', '<p>This sign-in link is not valid. Start again from the app.</p>');
    if (row.status !== 'pending') {
      return page(
        409,
        'Already answered',
        `<p>This sign-in request was already ${row.status}. You can close this window.</p>`,
      );
    }
    if (isExpired(row))
      return page(410, 'Sign-in request expired', '<p>This sign-in request has expired. Start again from the app.</p>');
    return page(
      200,
      'Sign in to Lumaro desktop',
      `<p>Check that the app shows this code:</p>
<p class="code" data-testid="verification-code">${escape(row.verification_code)}</p>
<form method="post" action="/desktop/sign-in">
<input type="hidden" name="request" value="${escape(row.id)}">
<label for="email">E-mail address</label>
<input id="email" name="email" type="email" required value="${escape(DEFAULT_SIGN_IN_EMAIL)}">
<div class="actions"><button name="decision" value="decline">Decline</button>
<button name="decision" value="approve">Approve</button></div>
</form>`,
    );
  });

  router.post('/desktop/sign-in', async (ctx) => {
    const form = new URLSearchParams((await readBytes(ctx.req, 64 * 1024)).toString('utf8'));
    const id = form.get('request') ?? '';
    const decision = form.get('decision');
    const email = (form.get('email') ?? DEFAULT_SIGN_IN_EMAIL).trim();
    const row = isProof(id, 43, 43) ? findDesktopRequest(app.db, id) : undefined;
    if (!row)
      return page(404, 'Sign-in request not found', '<p>This sign-in link is not valid. Start again from the app.</p>');
    if (decision !== 'approve' && decision !== 'decline')
      return page(400, 'Choose an answer', '<p>Approve or decline the request.</p>');
    if (decision === 'approve' && !isEmail(email))
      return page(400, 'Check the address', '<p>Enter a valid e-mail address.</p>');
    if (row.status !== 'pending') {
      return page(
        409,
        'Already answered',
        `<p>This sign-in request was already ${row.status}. You can close this window.</p>`,
      );
    }
    if (isExpired(row))
      return page(410, 'Sign-in request expired', '<p>This sign-in request has expired. Start again from the app.</p>');
    const decided = decide(app.db, row, decision, email);
    if (decided.status === 'denied')
      return page(200, 'Sign-in declined', '<p>The app will not be signed in. You can close this window.</p>');
    const target = callbackUrl(decided);
    const reply = page(
      303,
      'Returning to the app',
      `<p>You are signed in. <a href="${escape(target)}">Return to Lumaro desktop</a>.</p>`,
    );
    reply.headers!.Location = target;
    return reply;
  });
}
