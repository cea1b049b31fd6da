import { describe, expect, it } from "vitest";
import type { McpServer } from "@lumaro/client";
import { keepsSavedToken, mcpFormValid, mcpRequest, type McpFields } from "./mcp-form";

const saved: McpServer = {
  name: "tracker",
  url: "https://tracker.example.com/mcp",
  description: "Issues",
  enabled: true,
  auth_type: "bearer",
  oauth_client_id: "",
  has_credentials: true,
};
const fields = (change: Partial<McpFields> = {}): McpFields => ({
  name: "tracker",
  description: "Issues",
  url: "https://tracker.example.com/mcp",
  auth: "bearer",
  oauthClientId: "",
  token: "",
  ...change,
});

describe("when the custom connection form may be saved", () => {
  it.each([
    { name: "a new bearer server with a token", form: fields(), server: undefined, typed: true, valid: true },
    { name: "a new bearer server without a token", form: fields(), server: undefined, typed: false, valid: false },
    { name: "a saved token kept", form: fields({ description: "Other" }), server: saved, typed: false, valid: true },
    {
      name: "a new address needs a new token",
      form: fields({ url: "https://other.example.com/mcp" }),
      server: saved,
      typed: false,
      valid: false,
    },
    {
      name: "a double underscore",
      form: fields({ name: "my__tracker", auth: "none" }),
      server: undefined,
      typed: false,
      valid: false,
    },
    {
      name: "a leading dash",
      form: fields({ name: "-tracker", auth: "none" }),
      server: undefined,
      typed: false,
      valid: false,
    },
    {
      name: "plain HTTP",
      form: fields({ url: "http://tracker.example.com", auth: "none" }),
      server: undefined,
      typed: false,
      valid: false,
    },
    { name: "no sign-in", form: fields({ auth: "none" }), server: undefined, typed: false, valid: true },
  ])("$name: $valid", ({ form, server, typed, valid }) => {
    expect(mcpFormValid(form, server, typed)).toBe(valid);
  });

  it("keeps the saved token only while the address and the sign-in kind are unchanged", () => {
    expect(keepsSavedToken(saved, fields())).toBe(true);
    expect(keepsSavedToken(saved, fields({ auth: "none" }))).toBe(false);
    expect(keepsSavedToken({ ...saved, has_credentials: false }, fields())).toBe(false);
  });
});

describe("what the form sends", () => {
  it.each([
    { name: "a typed token", form: fields({ token: "secret" }), token: "secret" },
    { name: "a kept token: none sent", form: fields(), token: undefined },
    { name: "switched to no sign-in: the token is cleared", form: fields({ auth: "none", token: "stale" }), token: "" },
  ])("$name", ({ form, token }) => {
    expect(mcpRequest(form).bearer_token).toBe(token);
  });
});
