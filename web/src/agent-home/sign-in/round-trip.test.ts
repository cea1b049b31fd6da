// @vitest-environment node
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { AuthSession } from "@lumaro/auth";
import { PlatformClient } from "@lumaro/client";
import { memoryStorage, startPlatform, type Platform } from "../../../packages/auth/test/platform";
import { BrowserSignIn, type BrowserSignInPorts } from "./browser-sign-in";

let platform: Platform;
beforeAll(async () => {
  platform = await startPlatform();
}, 30_000);
afterAll(() => platform?.dispose());

/**
 * The real platform and authentication service; the test plays the browser (the sign-in page and its
 * form) and the shell (the callback address turned into the callback event).
 */
function journey(decision: "approve" | "decline") {
  const auth = new AuthSession({ url: platform.url, publishableKey: platform.key, storage: memoryStorage() });
  const client = new PlatformClient({ baseUrl: platform.url, tokens: auth });
  const shell: string[] = [];
  let deliver: ((payload: unknown) => void) | null = null;
  let registered: { requestId: string; state: string } | null = null;
  let pageShowedCode = false;
  let deliveredAt = 0;
  const exchangesAt: number[] = [];
  let exchangesAnswered = 0;

  const ports: BrowserSignInPorts = {
    client: {
      getClientConfiguration: (options) => client.getClientConfiguration(options),
      createDesktopAuthRequest: (challenge, state, options) =>
        client.createDesktopAuthRequest(challenge, state, options),
      exchangeDesktopAuthRequest: async (requestId, verifier, options) => {
        exchangesAt.push(Date.now());
        try {
          return await client.exchangeDesktopAuthRequest(requestId, verifier, options);
        } finally {
          exchangesAnswered += 1;
        }
      },
    },
    auth,
    async openExternal(url) {
      const page = await fetch(url);
      const html = await page.text();
      pageShowedCode = page.ok && signIn.getSnapshot().code !== null && html.includes(signIn.getSnapshot().code!);
      const requestId = new URL(url).searchParams.get("request")!;
      // The user answers after the app has asked at least once (and heard "pending").
      while (exchangesAnswered === 0) await new Promise((done) => setTimeout(done, 10));
      const answer = await fetch(new URL("/desktop/sign-in", url), {
        method: "POST",
        headers: { "Content-Type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams({ request: requestId, decision, email: "newcomer@example.com" }).toString(),
        redirect: "manual",
      });
      await answer.text();
      const location = answer.headers.get("location");
      if (location === null) return;
      // The shell lets through only the registered pair and hands the page an event without credentials.
      const callback = new URL(location);
      const pair = { requestId: callback.searchParams.get("request"), state: callback.searchParams.get("state") };
      if (registered && pair.requestId === registered.requestId && pair.state === registered.state) {
        deliveredAt = Date.now();
        deliver?.({ route: "desktop-auth", request_id: pair.requestId, state: pair.state });
      }
    },
    bind: async (requestId, state) => {
      shell.push("bind");
      registered = { requestId, state };
    },
    clear: async (requestId) => {
      shell.push(requestId === registered?.requestId ? "clear" : "clear another");
      registered = null;
    },
    listen: async (callback) => {
      deliver = callback;
      return () => {
        deliver = null;
      };
    },
  };
  const signIn = new BrowserSignIn(ports);
  return {
    auth,
    client,
    signIn,
    shell,
    pageShowedCode: () => pageShowedCode,
    /** How long after the callback event the last exchange began. */
    exchangeDelay: () => exchangesAt.at(-1)! - deliveredAt,
  };
}

describe("the browser sign-in against the development platform", () => {
  it("an approval in the browser ends with the session signed in", async () => {
    const { auth, client, signIn, shell, pageShowedCode, exchangeDelay } = journey("approve");
    await auth.initialize();
    expect(auth.getSnapshot().phase).toBe("signedOut");

    await signIn.start();
    expect(signIn.getSnapshot()).toEqual({ phase: "complete", error: null, code: null });
    // The callback event woke the wait: the approving exchange did not wait for the 2-second interval.
    expect(exchangeDelay()).toBeLessThan(1_000);
    expect(pageShowedCode()).toBe(true);
    expect(shell).toEqual(["bind", "clear"]);

    expect(auth.getSnapshot()).toMatchObject({ phase: "signedIn", user: { email: "newcomer@example.com" } });
    const account = await client.getAccount();
    expect(account.customer_id).toBeNull();
    auth.dispose();
  }, 20_000);

  it("a decline in the browser ends with the declined message and no session", async () => {
    const { auth, signIn, shell } = journey("decline");
    await auth.initialize();
    await signIn.start();
    expect(signIn.getSnapshot()).toEqual({
      phase: "error",
      error: "Sign-in was declined in your browser.",
      code: null,
    });
    expect(auth.getSnapshot().phase).toBe("signedOut");
    expect(shell).toEqual(["bind", "clear"]);
    auth.dispose();
  }, 20_000);
});
