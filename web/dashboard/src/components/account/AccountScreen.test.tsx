import { AuthApiError } from "@supabase/auth-js";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { Toaster } from "sonner";
import { ApplicationApiProvider, createApplicationApi } from "@lumaro/client";
import { DesktopLocaleProvider, LanguageSync, localization, useLocale } from "@lumaro/localization";
import { customerConfig } from "../../../../packages/client/test/fixtures";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../application/runtime";
import { useAgentConfig } from "../../hooks/platform";
import { AccountScreen } from "./AccountScreen";

const TS = "2026-01-01T00:00:00Z";

const reply = (body: unknown, status = 200, headers: Record<string, string> = {}) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json", ...headers } });

/** Re-renders on a change of language and adopts the account's language, as the workspace does. */
function Localized() {
  useLocale();
  return (
    <>
      <LanguageSync language={useAgentConfig().data?.user.language} />
      <AccountScreen />
    </>
  );
}

function setup(options: { deleteAnswer?: () => Response; configWrite?: () => Response } = {}) {
  const deletions: unknown[] = [];
  let config = { ...customerConfig, user: { ...customerConfig.user, language: "en" } };
  const api = createApplicationApi(async (path, init = {}) => {
    if (path === "/api/agents/config" && init.method === "PUT") {
      const failure = options.configWrite?.();
      if (failure) return failure;
      config = JSON.parse(init.body as string) as typeof config;
    }
    if (path === "/api/agents/config") return reply(config, 200, { ETag: '"1"' });
    if (path === "/api/account" && init.method === "DELETE") {
      deletions.push(JSON.parse(init.body as string));
      return (
        options.deleteAnswer?.() ??
        reply({ status: "deleting", requested_at: TS, completed_at: null, error_code: null })
      );
    }
    return reply({ title: "Not found", status: 404, code: "route.not_found" }, 404);
  });
  const security = {
    usesAppleSignIn: false,
    changeEmail: vi.fn(async (_address: string) => undefined),
    changePassword: vi.fn(async (_password: string) => undefined),
    signOutOtherDevices: vi.fn(async () => undefined),
  };
  const runtime = {
    account: { userId: "user-1", email: "Ana@Example.com", security, signOut: vi.fn(async () => undefined) },
    appearance: { theme: "system", resolvedTheme: "light", setTheme: vi.fn(async () => undefined) },
    analytics: { messageSubmitted: vi.fn(), exception: vi.fn() },
  };
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={api}>
        <ApplicationRuntimeProvider runtime={runtime as unknown as ApplicationRuntime}>
          <DesktopLocaleProvider>
            <Localized />
            <Toaster />
          </DesktopLocaleProvider>
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>,
  );
  return { security, queryClient, deletions, savedLanguage: () => config.user.language };
}

afterEach(() => {
  cleanup();
  localization.setLocale("en");
  localStorage.clear();
});

function openDialog(row: string, testId: string) {
  fireEvent.click(within(screen.getByText(row).closest("div")!.parentElement!).getByRole("button"));
  return screen.findByTestId(testId);
}

describe("the Account page", () => {
  it.each([
    ["an empty address", "  ", "Enter your new email address."],
    ["the current address in another case", "ana@example.COM", "That's already your email. Enter a different one."],
  ])("refuses %s without asking the service", async (_case, address, text) => {
    const { security } = setup();
    const dialog = await openDialog("Email", "email-dialog");
    fireEvent.change(within(dialog).getByLabelText("New email"), { target: { value: address } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Send link" }));
    expect(within(dialog).getByRole("alert").textContent).toBe(text);
    expect(security.changeEmail).not.toHaveBeenCalled();
  });

  it("sends a link to a new address and says where to look", async () => {
    const { security } = setup();
    const dialog = await openDialog("Email", "email-dialog");
    fireEvent.change(within(dialog).getByLabelText("New email"), { target: { value: " new@example.com " } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Send link" }));
    await screen.findByText("Check new@example.com to confirm the change.");
    expect(security.changeEmail).toHaveBeenCalledWith("new@example.com");
  });

  it("words an address taken by another account", async () => {
    const { security } = setup();
    security.changeEmail.mockRejectedValueOnce(new AuthApiError("taken", 422, "email_exists"));
    const dialog = await openDialog("Email", "email-dialog");
    fireEvent.change(within(dialog).getByLabelText("New email"), { target: { value: "b@example.com" } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Send link" }));
    await within(dialog).findByText("That email already belongs to another account. Use a different one.");
  });

  it.each([
    ["a short password is never sent", "abc1234", "abc1234", false],
    ["a mismatch is never sent", "abcde12345", "abcde12346", false],
    ["a weak password may be sent", "abcde1234", "abcde1234", true],
  ])("%s", async (_case, password, confirmation, sent) => {
    const { security } = setup();
    const dialog = await openDialog("Password", "password-dialog");
    fireEvent.change(within(dialog).getByLabelText("New password"), { target: { value: password } });
    fireEvent.change(within(dialog).getByLabelText("Confirm new password"), { target: { value: confirmation } });
    fireEvent.click(within(dialog).getByRole("button", { name: "Change password" }));
    if (sent) await screen.findByText("Password updated.");
    expect(security.changePassword).toHaveBeenCalledTimes(sent ? 1 : 0);
  });

  it("asks the platform to delete the account and hands the accepted state to the status cache", async () => {
    const { queryClient, deletions } = setup();
    fireEvent.click(screen.getByRole("button", { name: "Delete account" }));
    const dialog = await screen.findByTestId("delete-account-dialog");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete account" }));
    await waitFor(() =>
      expect(queryClient.getQueryData(["account-deletion", "user-1"])).toMatchObject({ status: "deleting" }),
    );
    expect(deletions).toEqual([{ confirmation: "DELETE" }]);
  });

  it("never claims a failed deletion request went through", async () => {
    setup({ deleteAnswer: () => reply({ title: "Down", status: 503, code: "http.503" }, 503) });
    fireEvent.click(screen.getByRole("button", { name: "Delete account" }));
    const dialog = await screen.findByTestId("delete-account-dialog");
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete account" }));
    await within(dialog).findByText(/Deletion has not been confirmed\.$/);
  });

  it("reads Spanish once the language is switched, and saves it to the account's configuration", async () => {
    const { queryClient, savedLanguage } = setup();
    await waitFor(() => expect(queryClient.getQueryData(["agent-config"])).toBeDefined());
    fireEvent.change(screen.getByRole("combobox", { name: /Language/ }), { target: { value: "es" } });
    await screen.findByRole("heading", { name: "Cuenta" });
    await waitFor(() => expect(savedLanguage()).toBe("es"));
    expect(screen.getByRole("heading", { name: "Cuenta" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Eliminar cuenta" })).toBeTruthy();
  });

  it("says so when the language cannot be saved, and keeps the account's language", async () => {
    const { queryClient } = setup({
      configWrite: () => reply({ title: "Unavailable", status: 503, code: "service.unavailable" }, 503),
    });
    await waitFor(() => expect(queryClient.getQueryData(["agent-config"])).toBeDefined());
    fireEvent.change(screen.getByRole("combobox", { name: /Language/ }), { target: { value: "es" } });
    expect(await screen.findByRole("alert")).toHaveProperty(
      "textContent",
      "Your language couldn't be saved to your account. Try again.",
    );
    expect(screen.getByRole("heading", { name: "Account" })).toBeTruthy();
  });
});
