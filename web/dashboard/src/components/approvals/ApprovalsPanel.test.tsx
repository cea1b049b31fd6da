import { cleanup, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { approval } from "../../lib/approvals/fixtures.support";
import { ApprovalOutcome } from "./ApprovalOutcome";
import { ApprovalsPanel } from "./ApprovalsPanel";
import { renderWithPlatform } from "./approvals.support";

afterEach(cleanup);

describe("the requests tab", () => {
  it("lists every waiting approval oldest first with its origin, the routed one highlighted and brought into view", async () => {
    const scrolled: string[] = [];
    Element.prototype.scrollIntoView = vi.fn(function (this: Element) {
      scrolled.push((this.querySelector("[data-approval]") as HTMLElement).dataset.approval!);
    });
    const later = new Date(Date.now() + 3_600_000).toISOString();
    const ago = (minutes: number) => new Date(Date.now() - minutes * 60_000).toISOString();
    const approvals = [
      approval({ id: "ap-2", chat_id: "cron:job-1", created_at: ago(2), expires_at: later }),
      approval({ id: "ap-1", chat_id: "home-1", created_at: ago(30), expires_at: later }),
      approval({ id: "ap-3", status: "approved", created_at: ago(40), expires_at: later }),
    ];
    const api = {
      getHomeChat: async () => ({ id: "h", chat_id: "home-1", created_at: ago(99), updated_at: ago(99) }),
    };
    renderWithPlatform(<ApprovalsPanel />, api, { approvals, search: "panel=approvals&approval=ap-2" });
    expect(await screen.findByText("From your conversation, asked 30 minutes ago")).toBeTruthy();
    const items = screen.getByTestId("approvals-panel").querySelectorAll("li");
    expect([...items].map((item) => item.querySelector<HTMLElement>("[data-approval]")!.dataset.approval)).toEqual([
      "ap-1",
      "ap-2",
    ]);
    expect(items[1]!.hasAttribute("data-highlighted")).toBe(true);
    expect(items[1]!.textContent).toContain("From a scheduled task, asked 2 minutes ago");
    expect(scrolled).toEqual(["ap-2"]);
  });
});

describe("an approval's outcome line", () => {
  it.each([
    { status: "approved", resolved: null, text: "Approved · Run ls -la" },
    { status: "denied", resolved: null, text: "Denied · Run ls -la" },
    { status: "expired", resolved: "2026-03-01T10:42:00", text: "Expired · Run ls -la, 10:42 AM" },
  ] as const)("$status", ({ status, resolved, text }) => {
    renderWithPlatform(<ApprovalOutcome approval={approval({ status, resolved_at: resolved })} />, {});
    expect(screen.getByTestId("approval-outcome").textContent).toBe(text);
  });
});
