import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { ProblemError, type Approval } from "@lumaro/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import { action, approval } from "../../lib/approvals/fixtures.support";
import { deferred, renderWithPlatform } from "./approvals.support";
import { PermissionRequests } from "./PermissionRequests";
import { ToolApproval } from "./ToolApproval";

afterEach(cleanup);

const inFuture = (ms: number) => new Date(Date.now() + ms).toISOString();
const conflict = (detail: string) =>
  new ProblemError({
    type: "about:blank",
    title: "Conflict",
    status: 409,
    detail,
    instance: "",
    code: "approval.settled",
  });

function card(item: Approval, api: Parameters<typeof renderWithPlatform>[1] = {}, search?: string) {
  return renderWithPlatform(<ToolApproval approvalId={item.id} approval={item} agentName="Nova" />, api, { search });
}

const button = (name: string) => screen.getByRole("button", { name });

describe("the approval card", () => {
  it("sends one answer at a time, and shows a failure's detail in the card with the buttons back", async () => {
    const answer = deferred<Approval>();
    const resolveApproval = vi.fn(() => answer.promise);
    card(approval({ expires_at: inFuture(90_000) }), { resolveApproval });
    expect(screen.getByRole("heading").textContent).toBe("Run ls -la");
    expect(screen.getByTestId("approval-expiry").textContent).toBe("Expires in 1 min");

    fireEvent.click(button("Allow once"));
    await waitFor(() => expect(button("Deny")).toHaveProperty("disabled", true));
    expect(button("Allow once")).toHaveProperty("disabled", true);
    expect(resolveApproval).toHaveBeenCalledWith("ap-1", "approve", false);

    await act(async () => answer.reject(conflict("This request was already answered.")));
    expect((await screen.findByRole("alert")).textContent).toBe("This request was already answered.");
    expect(button("Deny")).toHaveProperty("disabled", false);

    fireEvent.click(button("Deny"));
    await waitFor(() => expect(resolveApproval).toHaveBeenLastCalledWith("ap-1", "deny", false));
  });

  it("offers no standing allow when the action cannot be remembered", () => {
    card(approval({ expires_at: inFuture(60_000), action: action({ can_remember: false }) }));
    expect(screen.queryByRole("button", { name: "Always allow…" })).toBeNull();
  });

  it("allows a whole MCP server: the rule first, then the approval; the rule goes when the approval fails", async () => {
    const calls: string[] = [];
    const api = {
      createPermissionRule: vi.fn(async (input) => {
        calls.push(`create ${input.action}`);
        return { id: "rule-9", ...input };
      }),
      resolveApproval: vi.fn(async () => {
        calls.push("resolve");
        throw conflict("Too late.");
      }),
      deletePermissionRule: vi.fn(async (id: string) => void calls.push(`delete ${id}`)),
    };
    card(approval({ expires_at: inFuture(60_000), action: action({ name: "mcp:github:create_issue" }) }), api);
    fireEvent.click(button("Always allow…"));
    const group = screen.getByRole("group", { name: "Let Nova run ls -la without asking" });
    const radios = within(group).getAllByRole("radio");
    expect(radios.map((radio) => radio.closest("label")!.textContent)).toEqual(["Every time", "Every github tool"]);
    expect(radios[0]).toHaveProperty("checked", true);
    fireEvent.click(radios[1]!);
    fireEvent.click(button("Always allow"));
    await screen.findByRole("alert");
    expect(calls).toEqual(["create mcp:github", "resolve", "delete rule-9"]);
    expect(screen.getByRole("alert").textContent).toBe("Too late.");
  });

  it("closes the standing choices on Escape, back on the button that opened them", () => {
    card(approval({ expires_at: inFuture(60_000) }));
    fireEvent.click(button("Always allow…"));
    const radio = screen.getAllByRole("radio")[0]!;
    radio.focus();
    fireEvent.keyDown(radio, { key: "Escape" });
    expect(screen.queryByRole("group")).toBeNull();
    expect(document.activeElement).toBe(button("Always allow…"));
    expect(button("Always allow…").getAttribute("aria-expanded")).toBe("false");
  });

  it("announces a standing allow whose Undo deletes the saved rule", async () => {
    const remembered = approval({ expires_at: inFuture(60_000) });
    const api = {
      resolveApproval: vi.fn(async () => ({ ...remembered, status: "approved" as const })),
      getPermissions: vi.fn(async () => ({
        rules: [{ id: "rule-3", action: remembered.action.name, effect: "allow" as const, scope: {} }],
        defaults: { effect: "ask" as const, allow_actions: [], allow_categories: [], categories: {} },
      })),
      deletePermissionRule: vi.fn(async () => undefined),
    };
    card(remembered, api);
    fireEvent.click(button("Always allow…"));
    fireEvent.click(button("Always allow"));
    expect(await screen.findByText("Nova can now run `ls -la` without asking.")).toBeTruthy();
    expect(api.resolveApproval).toHaveBeenCalledWith("ap-1", "approve", true);
    fireEvent.click(button("Undo"));
    expect(await screen.findByText("Nova will ask first next time.")).toBeTruthy();
    expect(api.deletePermissionRule).toHaveBeenCalledWith("rule-3");
  });

  it("tells an expired request and leads to the app's permissions, with no answers left", () => {
    const { navigation } = card(approval({ status: "expired", action: action({ app: "gmail" }) }));
    expect(screen.getByTestId("approval-expiry").textContent).toBe("Expired");
    expect(screen.getByText("This request expired. Ask Nova to try again.")).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Deny" })).toBeNull();
    fireEvent.click(screen.getByRole("link", { name: "Manage permissions" }));
    expect(navigation.push).toHaveBeenCalledWith("/apps/gmail?section=permissions", { scroll: undefined });
  });

  it("shows four rows of details until asked for the rest", () => {
    const input = { a: "1", b: "2", c: "3", d: "4", e: "5", f: "6" };
    card(approval({ tool_name: "custom_tool", arguments_json: JSON.stringify(input), expires_at: inFuture(60_000) }));
    expect(screen.getAllByRole("definition")).toHaveLength(4);
    fireEvent.click(button("Show 2 more"));
    expect(screen.getAllByRole("definition")).toHaveLength(6);
    fireEvent.click(button("Show less"));
    expect(screen.getAllByRole("definition")).toHaveLength(4);
  });
});

describe("the browser hand-over", () => {
  const handOver = () =>
    approval({
      tool_name: "browser_hand_over",
      arguments_json: JSON.stringify({ reason: "Sign in to your bank", page_host: "bank.example" }),
      expires_at: inFuture(60_000),
    });

  it("embeds the live browser, opens it outside the app on request, and gives the step back", async () => {
    const api = {
      openBrowserLive: vi.fn(async () => ({ url: "https://live.example/s/1", page_id: "p1" })),
      resolveApproval: vi.fn(async () => ({ ...handOver(), status: "denied" as const })),
    };
    const { runtime, navigation } = card(handOver(), api);
    expect(screen.getByRole("heading").textContent).toBe("Nova needs you in the browser");
    expect(screen.getByText("Sign in to your bank")).toBeTruthy();
    fireEvent.click(button("Open the browser"));
    const frame = await screen.findByTitle("Nova's browser");
    expect(frame.getAttribute("sandbox")).toBe("allow-scripts allow-same-origin");
    expect(frame.getAttribute("allow")).toBe("clipboard-read; clipboard-write");
    fireEvent.click(screen.getByRole("link", { name: "Open in a new window" }));
    expect(runtime.openExternal).toHaveBeenCalledWith("https://live.example/s/1");
    expect(navigation.push).not.toHaveBeenCalled();
    fireEvent.click(button("Not now"));
    await waitFor(() => expect(api.resolveApproval).toHaveBeenCalledWith("ap-1", "deny", false));
  });

  it("says why the browser could not open", async () => {
    card(handOver(), { openBrowserLive: vi.fn(async () => Promise.reject(new Error("No browser session."))) });
    fireEvent.click(button("Open the browser"));
    expect((await screen.findByRole("alert")).textContent).toBe("The browser couldn't open: No browser session.");
  });
});

describe("the conversation's requests", () => {
  const created = (minutesAgo: number) => new Date(Date.now() - minutesAgo * 60_000).toISOString();
  const waiting = [
    approval({
      id: "ap-2",
      tool_call_id: "c2",
      chat_id: "cron:job-1",
      created_at: created(3),
      expires_at: inFuture(3_600_000),
    }),
    approval({ id: "ap-1", created_at: created(10), expires_at: inFuture(3_600_000) }),
    approval({
      id: "ap-3",
      tool_call_id: "c3",
      chat_id: "side-9",
      created_at: created(1),
      expires_at: inFuture(3_600_000),
    }),
  ];

  it.each([
    { search: "", open: "ap-1" },
    { search: "approval=ap-2", open: "ap-2" },
    { search: "approval=ap-3", open: "ap-1" },
  ])("opens $open with the route '$search'", async ({ search, open }) => {
    renderWithPlatform(
      <PermissionRequests chatId="chat-1" isHome agentName="Nova" />,
      {},
      { search, approvals: waiting },
    );
    expect(await screen.findByText("2 waiting · oldest 10 min")).toBeTruthy();
    expect(screen.getByTestId("tool-approval").dataset.approval).toBe(open);
    const rows = screen.getAllByTestId("permission-request-row");
    expect(rows.map((row) => row.dataset.approval)).toEqual(["ap-1", "ap-2"].filter((id) => id !== open));
  });

  it("opens the row the user picks, noting a background origin and its wait", async () => {
    renderWithPlatform(<PermissionRequests chatId="chat-1" isHome agentName="Nova" />, {}, { approvals: waiting });
    const row = await screen.findByTestId("permission-request-row");
    expect(row.textContent).toContain("From a scheduled task · 3 min");
    fireEvent.click(row);
    expect(screen.getByTestId("tool-approval").dataset.approval).toBe("ap-2");
  });

  it("shows a single request as its card, and nothing in a side chat it does not belong to", async () => {
    const one = [waiting[1]!];
    const { unmount } = renderWithPlatform(
      <PermissionRequests chatId="chat-1" isHome agentName="Nova" />,
      {},
      { approvals: one },
    );
    expect(await screen.findByTestId("tool-approval")).toBeTruthy();
    expect(screen.queryByTestId("permission-requests")).toBeNull();
    unmount();
    renderWithPlatform(
      <PermissionRequests chatId="side-2" isHome={false} agentName="Nova" />,
      {},
      { approvals: waiting },
    );
    await act(async () => undefined);
    expect(screen.queryByTestId("tool-approval")).toBeNull();
  });
});
