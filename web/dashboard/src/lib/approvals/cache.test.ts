import { QueryClient } from "@tanstack/react-query";
import type { Approval } from "@lumaro/client";
import { describe, expect, it, vi } from "vitest";
import { applyApprovalEvent, approvalKeys, withApprovalEvent } from "./cache";
import { approval, pendingEvent } from "./fixtures.support";

const NOW = "2026-03-01T10:05:00.000Z";
const settled = (status: "approved" | "denied" | "expired") =>
  ({
    type: "approval",
    id: "ap-1",
    chat_id: "chat-1",
    delivery_chat_id: null,
    tool_call_id: "call-1",
    tool_name: "bash",
    status,
  }) as const;

describe("the cached approvals list", () => {
  it("lists a new pending approval with its arguments as JSON text, created now", () => {
    const list = withApprovalEvent([approval({ id: "ap-0" })], pendingEvent(), NOW);
    expect(list.map((item) => item.id)).toEqual(["ap-0", "ap-1"]);
    expect(list[1]).toMatchObject({ arguments_json: '{"command":"ls -la"}', created_at: NOW, resolved_at: null });
  });

  it("keeps a string argument as it is", () => {
    expect(withApprovalEvent([], pendingEvent({ arguments: "raw text" }), NOW)[0]!.arguments_json).toBe("raw text");
  });

  it("leaves one entry when a pending event comes twice", () => {
    const once = withApprovalEvent([], pendingEvent(), NOW);
    const twice = withApprovalEvent(once, pendingEvent(), "2026-03-01T10:06:00.000Z");
    expect(twice).toEqual(once);
  });

  it.each(["approved", "denied", "expired"] as const)("removes an approval that was %s", (status) => {
    expect(withApprovalEvent([approval(), approval({ id: "ap-2" })], settled(status), NOW).map((a) => a.id)).toEqual([
      "ap-2",
    ]);
  });

  it("updates the cache at once, then reads every approval query again", () => {
    const client = new QueryClient();
    client.setQueryData(approvalKeys.pending, [] as Approval[]);
    const invalidate = vi.spyOn(client, "invalidateQueries");
    applyApprovalEvent(client, pendingEvent());
    expect(client.getQueryData<Approval[]>(approvalKeys.pending)?.map((item) => item.id)).toEqual(["ap-1"]);
    expect(invalidate).toHaveBeenCalledWith({ queryKey: ["approvals"] });
  });
});
