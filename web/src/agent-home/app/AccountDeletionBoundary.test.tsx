import { QueryClient, QueryClientProvider, focusManager, useQuery } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ApplicationApiProvider, ProblemError, createApplicationApi } from "@lumaro/client";
import { ApplicationRuntimeProvider, type ApplicationRuntime } from "../../../dashboard/src/application/runtime";
import { AccountDeletionBoundary } from "./AccountDeletionBoundary";

const TS = "2026-01-01T00:00:00Z";
const STATES = {
  none: { status: "none", requested_at: null, completed_at: null, error_code: null },
  deleting: { status: "deleting", requested_at: TS, completed_at: null, error_code: null },
  deleted: { status: "deleted", requested_at: TS, completed_at: TS, error_code: null },
} as const;

const reply = (body: unknown, status = 200) =>
  new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });

/** The deletion status the platform answers next: a state, or a failed request (the network is down). */
function platform() {
  const next: { status: keyof typeof STATES | "offline" } = { status: "none" };
  const api = createApplicationApi(async (path) => {
    if (path === "/api/account/deletion") {
      if (next.status === "offline") throw new TypeError("Failed to fetch");
      return reply(STATES[next.status]);
    }
    return reply({ title: "Not found", status: 404, code: "route.not_found" }, 404);
  });
  return { api, next };
}

function runtime() {
  return {
    account: {
      userId: "user-1",
      email: "ana@example.com",
      signOut: vi.fn(async () => undefined),
      completeDeletion: vi.fn(async () => undefined),
    },
    navigation: { refresh: vi.fn() },
    openExternal: vi.fn(async () => undefined),
  };
}

/** A query elsewhere in the application that fails as the platform does while an account is being deleted. */
function BlockedCall({ fail }: { fail: boolean }) {
  useQuery({
    queryKey: ["elsewhere", fail],
    queryFn: () => {
      if (!fail) return "fine";
      throw new ProblemError({
        type: "about:blank",
        title: "Deleting",
        status: 409,
        detail: "",
        instance: "",
        code: "account.deletion_in_progress",
      });
    },
    retry: false,
  });
  return null;
}

function renderBoundary(fake = platform(), shell = runtime(), child = <input aria-label="Draft" />) {
  const queryClient = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  const view = (extra: React.ReactNode = null) => (
    <QueryClientProvider client={queryClient}>
      <ApplicationApiProvider api={fake.api}>
        <ApplicationRuntimeProvider runtime={shell as unknown as ApplicationRuntime}>
          <AccountDeletionBoundary>
            {child}
            {extra}
          </AccountDeletionBoundary>
        </ApplicationRuntimeProvider>
      </ApplicationApiProvider>
    </QueryClientProvider>
  );
  const result = render(view());
  return { queryClient, fake, shell, rerender: (extra: React.ReactNode) => result.rerender(view(extra)) };
}

function refocus() {
  act(() => {
    focusManager.setFocused(false);
    focusManager.setFocused(true);
  });
}

afterEach(() => {
  cleanup();
  focusManager.setFocused(undefined);
});

describe("the account deletion boundary", () => {
  it("holds the application until the first status answer, then shows it", async () => {
    renderBoundary();
    expect(screen.getByTestId("account-deletion").textContent).toContain("Checking your account");
    await screen.findByLabelText("Draft");
  });

  it("reads the account record while the deletion status is still on its way, not after it", async () => {
    const paths: string[] = [];
    const api = createApplicationApi(async (path) => {
      paths.push(path);
      return new Promise<Response>(() => undefined);
    });
    renderBoundary({ api, next: { status: "none" } });
    await waitFor(() => expect(paths).toEqual(expect.arrayContaining(["/api/account/deletion", "/api/me"])));
    expect(screen.queryByLabelText("Draft")).toBeNull();
  });

  it("keeps an open form and its text when a re-check fails after a 'none' answer", async () => {
    const { fake, queryClient } = renderBoundary();
    const field = await screen.findByLabelText<HTMLInputElement>("Draft");
    fireEvent.change(field, { target: { value: "half-written note" } });
    fake.next.status = "offline";
    refocus();
    await waitFor(() => expect(queryClient.getQueryState(["account-deletion", "user-1"])?.status).toBe("error"));
    expect(screen.queryByTestId("account-deletion")).toBeNull();
    expect(screen.getByLabelText<HTMLInputElement>("Draft").value).toBe("half-written note");
  });

  it("shows the check-failed screen when the very first check fails", async () => {
    const fake = platform();
    fake.next.status = "offline";
    renderBoundary(fake);
    await screen.findByText("We couldn’t check your account");
    expect(screen.getByRole("alert").textContent).toContain("Account status is unavailable.");
    expect(screen.queryByLabelText("Draft")).toBeNull();
  });

  it("replaces the application when another call reports a deletion in progress, until the status reads 'none'", async () => {
    const view = renderBoundary();
    await screen.findByLabelText("Draft");
    view.fake.next.status = "deleting";
    view.rerender(<BlockedCall fail />);
    await screen.findByText("Deleting your account");
    view.fake.next.status = "none";
    fireEvent.click(screen.getByRole("button", { name: "Check status" }));
    await screen.findByLabelText("Draft");
  });

  it("finishes on this device when the status turns 'deleted'", async () => {
    const fake = platform();
    fake.next.status = "deleted";
    const shell = runtime();
    renderBoundary(fake, shell);
    await screen.findByText("Your account is deleted");
    await waitFor(() => expect(shell.account.completeDeletion).toHaveBeenCalledWith("user-1"));
  });

  it("offers to finish signing out when finishing fails", async () => {
    const fake = platform();
    fake.next.status = "deleted";
    const shell = runtime();
    shell.account.completeDeletion.mockRejectedValueOnce(new Error("keyring locked"));
    renderBoundary(fake, shell);
    fireEvent.click(await screen.findByRole("button", { name: "Finish signing out" }));
    await waitFor(() => expect(shell.account.completeDeletion).toHaveBeenCalledTimes(2));
  });
});
