// @vitest-environment node
import { afterEach, describe, expect, it } from "vitest";
import { localization } from "@lumaro/localization";
import { AuthSession } from "../src";
import { memoryStorage } from "./platform";

// The development platform has no sign-up, resend or identity-token routes, so these operations meet a
// scripted service that records what it is sent.
interface Sent {
  path: string;
  body: Record<string, any>;
}

const USER = { id: "user-1", email: "new@example.com", user_metadata: {}, identities: [{ provider: "apple" }] };
const session = (user: Record<string, unknown> = USER) => ({
  access_token: "access-fixture",
  refresh_token: "refresh-fixture",
  token_type: "bearer",
  expires_in: 3600,
  user,
});

function scriptedService(answers: Record<string, unknown>) {
  const sent: Sent[] = [];
  const fetchFn: typeof fetch = async (input, init) => {
    const url = new URL(String(input));
    const path = url.pathname.replace("/auth/v1", "") + url.search;
    const body = init?.body ? JSON.parse(String(init.body)) : {};
    sent.push({ path, body });
    const key = Object.keys(answers).find((prefix) => path.startsWith(prefix));
    let answer = key === undefined ? {} : answers[key];
    if (typeof answer === "function") answer = answer(body);
    return new Response(JSON.stringify(answer), { status: 200, headers: { "Content-Type": "application/json" } });
  };
  const auth = new AuthSession({
    url: "https://auth.example.com",
    publishableKey: "k",
    storage: memoryStorage(),
    fetch: fetchFn,
  });
  return { auth, sent };
}

afterEach(() => localization.setLocale("en"));

describe("direct sign-in operations", () => {
  it("signs up with the trimmed address and the interface language, signed in or awaiting confirmation", async () => {
    localization.setLocale("es");
    const { auth, sent } = scriptedService({
      "/signup": (body: { email: string }) =>
        body.email.startsWith("confirm") ? { ...USER, email: body.email } : session(),
    });
    await auth.initialize();

    await expect(auth.signUp(" confirm@example.com ", "pw-123456", "captcha")).resolves.toBe("confirmEmail");
    expect(auth.getSnapshot().phase).toBe("signedOut");
    await expect(auth.signUp(" new@example.com ", "pw-123456", "captcha")).resolves.toBe("signedIn");
    expect(auth.getSnapshot()).toEqual({
      phase: "signedIn",
      user: { id: "user-1", email: "new@example.com" },
      error: null,
    });

    expect(sent.filter((request) => request.path === "/signup").map((request) => request.body)).toEqual([
      expect.objectContaining({
        email: "confirm@example.com",
        data: { language: "es" },
        gotrue_meta_security: { captcha_token: "captcha" },
      }),
      expect.objectContaining({ email: "new@example.com", data: { language: "es" } }),
    ]);
    auth.dispose();
  });

  it("verifies a sign-up code and resends the confirmation", async () => {
    const { auth, sent } = scriptedService({ "/verify": session(), "/resend": {} });
    await auth.initialize();
    await auth.resendSignup(" new@example.com ", "captcha");
    await auth.verifySignupCode(" new@example.com ", " 123456 ");
    expect(auth.getSnapshot().phase).toBe("signedIn");
    expect(sent.map(({ path, body }) => [path, body.type, body.email, body.token])).toEqual([
      ["/resend", "signup", "new@example.com", undefined],
      ["/verify", "signup", "new@example.com", "123456"],
    ]);
    auth.dispose();
  });

  it("requires a session in a sign-in answer", async () => {
    const { auth } = scriptedService({ "/verify": USER });
    await auth.initialize();
    await expect(auth.verifySignupCode("new@example.com", "123456")).rejects.toThrow(
      "Supabase did not return an authenticated session.",
    );
    expect(auth.getSnapshot().phase).toBe("signedOut");
    auth.dispose();
  });

  it("signs in with Apple and writes the shared name and a missing language into the profile", async () => {
    const { auth, sent } = scriptedService({
      "/token?grant_type=id_token": session(),
      "/user": (body: { data: Record<string, unknown> }) => ({ ...USER, user_metadata: body.data }),
    });
    await auth.initialize();
    await auth.signInWithApple({
      idToken: "id-token-fixture",
      nonce: "nonce",
      givenName: "Ada",
      familyName: "Lovelace",
    });
    expect(auth.getSnapshot().phase).toBe("signedIn");
    expect(auth.hasAppleIdentity()).toBe(true);
    expect(sent.map(({ path }) => path)).toEqual(["/token?grant_type=id_token", "/user"]);
    expect(sent[0]!.body).toMatchObject({ provider: "apple", id_token: "id-token-fixture", nonce: "nonce" });
    expect(sent[1]!.body.data).toEqual({ given_name: "Ada", family_name: "Lovelace", language: "en" });
    auth.dispose();
  });
});
