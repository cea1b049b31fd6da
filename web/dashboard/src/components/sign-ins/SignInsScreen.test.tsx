import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { QueryClient } from "@tanstack/react-query";
import { afterAll, afterEach, beforeAll, describe, expect, it } from "vitest";
import type { SavedSignIn } from "@lumaro/client";
import { renderAccess, startAccessPlatform, type AccessPlatform } from "../permissions/access.support";
import { newSignIn, signInChange, type SignInFields } from "./sign-in-request";
import { SignInsScreen } from "./SignInsScreen";

const PASSWORD = "correct horse 4 battery";
const NEW_PASSWORD = "staple-9-pony";
const CODE = "JBSWY3DPEHPK3PXP";

let access: AccessPlatform;
beforeAll(async () => {
  access = await startAccessPlatform("sign-ins@example.com");
}, 60_000);
afterAll(async () => access?.dispose());
afterEach(cleanup);

/** Everything the page keeps: the query and mutation caches, the document, and the web storage. */
function pageStores(queryClient: QueryClient): string {
  const queries = queryClient
    .getQueryCache()
    .getAll()
    .map((query) => query.state);
  const mutations = queryClient
    .getMutationCache()
    .getAll()
    .map((mutation) => mutation.state);
  const fields = [...document.querySelectorAll("input")].map((input) => input.value);
  const storage = [localStorage, sessionStorage].map((store) => JSON.stringify({ ...store }));
  return JSON.stringify({ queries, mutations, fields, storage }) + document.body.innerHTML;
}

const fill = (form: HTMLElement, label: string, value: string) =>
  fireEvent.change(within(form).getByLabelText(label, { exact: false }), { target: { value } });

describe("the Sign-ins screen", () => {
  it("adds, edits and removes a sign-in, and keeps no secret once it is sent", async () => {
    const { queryClient } = renderAccess(<SignInsScreen />, access.api);
    fireEvent.click((await screen.findAllByRole("button", { name: "Add sign-in" }))[0]!);
    let form = await screen.findByTestId("sign-in-form");
    fill(form, "Website", " shop.example.com ");
    fill(form, "Username or email", " ana@example.com ");
    fill(form, "Password", PASSWORD);
    fill(form, "Authenticator key", CODE);
    fireEvent.click(within(form).getByRole("button", { name: "Save" }));
    await screen.findByText("Sign-in saved");
    const row = await screen.findByText("shop.example.com");
    expect(screen.getByText("ana@example.com · Authenticator · Not used yet")).toBeTruthy();
    expect(JSON.parse(access.sent.at(-1)!)).toEqual({
      site: "shop.example.com",
      username: "ana@example.com",
      password: PASSWORD,
      code_seed: CODE,
    });

    fireEvent.click(row);
    form = await screen.findByTestId("sign-in-form");
    expect(within(form).getByRole("heading").textContent).toBe("Sign-in for shop.example.com");
    fill(form, "Password", NEW_PASSWORD);
    fireEvent.click(within(form).getByRole("button", { name: "Save" }));
    await waitFor(() => expect(screen.queryByTestId("sign-in-form")).toBeNull());
    expect(JSON.parse(access.sent.at(-1)!)).toEqual({ password: NEW_PASSWORD });

    const stores = pageStores(queryClient);
    for (const secret of [PASSWORD, NEW_PASSWORD, CODE]) expect(stores).not.toContain(secret);

    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(within(dialog).getByText("Remove the sign-in for shop.example.com?")).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Remove" }));
    await screen.findByText("Sign-in removed");
    await screen.findByText("No saved sign-ins");
    expect((await access.direct("GET", "/api/agents/browser/sign-ins")).body.items).toEqual([]);
  });

  it("asks for the site, the username and the password before sending anything", async () => {
    renderAccess(<SignInsScreen />, access.api);
    fireEvent.click((await screen.findAllByRole("button", { name: "Add sign-in" }))[0]!);
    const form = await screen.findByTestId("sign-in-form");
    const before = access.sent.length;
    fill(form, "Website", "example.com");
    fill(form, "Username or email", "   ");
    fill(form, "Password", "x");
    fireEvent.click(within(form).getByRole("button", { name: "Save" }));
    expect(within(form).getByRole("alert").textContent).toBe("Enter the website, the username and the password.");
    expect(access.sent.length).toBe(before);
  });

  it("offers no way to add a sign-in when the platform has none for this agent", async () => {
    renderAccess(<SignInsScreen />, { ...access.api, listSignIns: async () => ({ available: false, items: [] }) });
    await screen.findByText("Saved sign-ins aren't available yet");
    expect(screen.queryByRole("button", { name: "Add sign-in" })).toBeNull();
  });
});

describe("what the sign-in form sends", () => {
  const fields = (change: Partial<SignInFields>): SignInFields => ({
    site: "example.com",
    username: "ana",
    password: "",
    code: "",
    removeCode: false,
    ...change,
  });
  const saved: SavedSignIn = {
    id: "s1",
    site: "example.com",
    username: "ana",
    has_code: true,
    last_used_at: null,
    created_at: "2026-01-01T00:00:00Z",
    updated_at: "2026-01-01T00:00:00Z",
  };

  it.each([
    {
      name: "a password of spaces as typed",
      form: { password: "   " },
      body: { site: "example.com", username: "ana", password: "   " },
    },
    {
      name: "a key, trimmed",
      form: { password: "p", code: " otpauth://totp/x " },
      body: { site: "example.com", username: "ana", password: "p", code_seed: "otpauth://totp/x" },
    },
    { name: "no username", form: { username: "  ", password: "p" }, body: null },
    { name: "no password", form: {}, body: null },
  ])("new: $name", ({ form, body }) => {
    expect(newSignIn(fields(form))).toEqual(body);
  });

  it.each([
    { name: "nothing changed", form: {}, change: {} },
    { name: "only the password", form: { password: "new" }, change: { password: "new" } },
    { name: "another username", form: { username: " bea " }, change: { username: "bea" } },
    { name: "stop using the key", form: { removeCode: true }, change: { remove_code: true } },
    { name: "a new key while ticked", form: { removeCode: true, code: "KEY" }, change: { code_seed: "KEY" } },
  ])("edit: $name", ({ form, change }) => {
    expect(signInChange(saved, fields(form))).toEqual(change);
  });
});
