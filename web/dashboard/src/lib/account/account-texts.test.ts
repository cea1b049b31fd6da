import { AuthApiError, AuthRetryableFetchError } from "@supabase/auth-js";
import { describe, expect, it } from "vitest";
import { authErrorMessage } from "./auth-error";
import { passwordStrength } from "./password-strength";

describe("password strength", () => {
  it.each([
    ["seven characters", "abc1234", "short"],
    ["nine letters and digits", "abcde1234", "weak"],
    ["eleven of lower case and one digit", "abcdefghij1", "fair"],
    ["fourteen of three kinds", "Abcdefghijkl12", "strong"],
    ["fourteen of one kind", "abcdefghijklmn", "weak"],
    ["ten of two kinds, one a symbol", "abcdefghi!", "fair"],
  ])("%s is %s", (_case, password, strength) => {
    expect(passwordStrength(password)).toBe(strength);
  });
});

describe("the wording of a sign-in failure", () => {
  it.each([
    ["a known code", new AuthApiError("x", 400, "same_password"), "Choose a password you haven't used before."],
    [
      "a rate limit by code",
      new AuthApiError("x", 429, "over_email_send_rate_limit"),
      "Too many tries. Wait a minute, then try again.",
    ],
    [
      "an unknown code with status 429",
      new AuthApiError("x", 429, "something_new"),
      "Too many tries. Wait a minute, then try again.",
    ],
    [
      "no connection",
      new AuthRetryableFetchError("x", 0),
      "Couldn't reach Lumaro. Check your connection and try again.",
    ],
    ["an unknown code", new AuthApiError("x", 500, "something_new"), "That didn't work. Try again in a moment."],
    ["not a sign-in failure", new Error("boom"), "That didn't work. Try again in a moment."],
  ])("%s", (_case, error, text) => {
    expect(authErrorMessage(error)).toBe(text);
  });
});
