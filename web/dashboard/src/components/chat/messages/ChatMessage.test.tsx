import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import type { ActivityDetail, Approval } from "@lumaro/client";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ConversationMessage } from "../../../lib/chat/messages";
import { reply, toolPart } from "../../../lib/chat/test-fixtures";
import { renderChatMessage } from "./message-harness";

afterEach(cleanup);

const show = renderChatMessage;

function approval(fields: Partial<Approval>): Approval {
  return {
    delivery_chat_id: null,
    id: "ap1",
    tool_name: "bash",
    arguments_json: JSON.stringify({ command: "rm -rf build" }),
    chat_id: "c1",
    tool_call_id: "t1",
    status: "approved",
    action: { name: "bash", category: "unknown", scope: {}, can_remember: false },
    expires_at: "2026-03-10T13:00:00.000Z",
    created_at: "2026-03-10T12:00:00.000Z",
    resolved_at: null,
    ...fields,
  };
}

describe("a reply's tool group", () => {
  it("reads 'Needs your OK' while a step waits for the user, and lists each decided approval of its calls", () => {
    const message = reply("r1", [
      toolPart("t1", "bash", "output-available", { input: { command: "rm -rf build" }, output: "" }),
      toolPart("t2", "send_file", "input-available", { input: { path: "/tmp/out/report.pdf" } }),
    ]);
    const { container } = show(message, {
      pending: new Map([["t2", "ap2"]]),
      decisions: new Map([
        ["t1", approval({ status: "approved" })],
        ["t9", approval({ id: "ap9", status: "denied", tool_call_id: "t9" })],
      ]),
    });
    const group = container.querySelector("[data-tool-group]")!;
    expect(group.textContent).toContain("Sending report.pdf");
    expect(group.textContent).toContain("Needs your OK");
    const outcomes = [...group.querySelectorAll("[data-outcome]")].map((line) => line.textContent);
    expect(outcomes).toEqual(["Approved · Run rm -rf build"]);
  });

  it.each([
    { status: "denied" as const, line: "Denied · Send a notification" },
    { status: "expired" as const, line: "Expired · Send a notification" },
  ])("shows a $status approval as its outcome", ({ status, line }) => {
    const message = reply("r1", [toolPart("t1", "send_file", "output-denied")]);
    const { container } = show(message, {
      decisions: new Map([["t1", approval({ status, tool_name: "notify_user", arguments_json: "{}" })]]),
    });
    expect(container.querySelector("[data-outcome]")!.textContent).toBe(line);
  });

  it("expands to its steps", () => {
    const message = reply(
      "r1",
      [
        toolPart("t1", "web_search", "output-available", { input: { query: "flights" }, output: "Lisbon · 120 €" }),
        toolPart("t2", "read", "output-error", {
          input: { path: "a/notes.md" },
          errorText: "[error] No such file. Details",
        }),
      ],
      { saved: true },
    );
    show(message, { settled: true });
    const line = screen.getByRole("button", { name: /Searched the web for 'flights', 1 didn't work/ });
    fireEvent.click(line);
    expect(screen.getByText("Lisbon · 120 €")).toBeTruthy();
    expect(screen.getByText("Read notes.md")).toBeTruthy();
    expect(screen.getByText("Didn't work")).toBeTruthy();
  });

  it("offers to reconnect an app whose connection lapsed, by its connected name", async () => {
    const message = reply("r1", [
      toolPart("t1", "composio_execute", "output-error", {
        input: { tool: "GMAIL_SEND_EMAIL" },
        errorText: "inactive",
        toolMetadata: { errorCode: "app_connection_inactive", app: "gmail" },
      }),
    ]);
    show(
      message,
      { settled: true },
      { listConnectedIntegrations: async () => [{ slug: "gmail", name: "Google Mail" }] as never },
    );
    await waitFor(() =>
      expect(screen.getByText("Nova couldn't reach Google Mail. The connection needs to be renewed.")).toBeTruthy(),
    );
    expect(screen.getByRole("link", { name: "Reconnect" }).getAttribute("href")).toBe("#/apps/gmail");
  });
});

describe("watching the agent's browser", () => {
  const browsing = reply("r1", [
    toolPart("t1", "browser_navigate", "input-available", { input: { url: "https://x.example" } }),
  ]);

  it.each([
    { answer: async () => ({ url: "https://live.example/p1", page_id: "p1" }), shows: "frame" },
    { answer: async () => null, shows: "The browser isn't open right now." },
    { answer: async () => Promise.reject(new Error("offline")), shows: "The live browser couldn't load: offline" },
    {
      answer: async () => Promise.reject(Object.assign(new Error("HTTP 502"), { key: "web.api.requestFailed" })),
      shows: "The live browser couldn't load: Request failed",
    },
  ])("shows $shows", async ({ answer, shows }) => {
    const { container } = show(browsing, {}, { watchBrowser: vi.fn(answer) });
    fireEvent.click(screen.getByRole("button", { name: "Watch live" }));
    if (shows === "frame") {
      const frame = await screen.findByTitle("Nova's browser");
      expect([frame.getAttribute("src"), frame.getAttribute("sandbox")]).toEqual([
        "https://live.example/p1",
        "allow-scripts allow-same-origin",
      ]);
    } else {
      expect(await screen.findByText(shows)).toBeTruthy();
    }
    fireEvent.click(screen.getByRole("button", { name: "Hide" }));
    expect(container.querySelector("iframe")).toBeNull();
  });

  it("is not offered once the reply has settled", () => {
    show(browsing, { settled: true });
    expect(screen.queryByRole("button", { name: "Watch live" })).toBeNull();
  });
});

describe("a post", () => {
  it("opens its side chat from the origin link", () => {
    const onOpenSideChat = vi.fn();
    const post: ConversationMessage = {
      id: "p1",
      role: "assistant",
      metadata: {
        kind: "post",
        runId: null,
        entryIds: ["p1"],
        saved: true,
        origin: { source: "chat", label: "chat-7" },
        at: "2026-03-10T12:00:00.000Z",
      },
      parts: [{ type: "text", text: "Your side chat finished." }],
    };
    show(post, { opensDay: true, onOpenSideChat });
    fireEvent.click(screen.getByRole("button", { name: "Side chat" }));
    expect(onOpenSideChat).toHaveBeenCalledWith("chat-7");
  });

  it("is not shown when it has no blocks", () => {
    const { container } = show(reply("r1", [toolPart("h1", "delegate", "output-available")]));
    expect(container.querySelector("[data-role]")).toBeNull();
  });
});

describe("a helper's result", () => {
  it("shows the helper card of its run, labelled with its outcome", async () => {
    const detail = {
      run_id: "run-h",
      chat_id: "c1",
      source: "job",
      label: null,
      task: "Find the cheapest flight to Lisbon next week. Then book it.",
      helper_id: "h1",
      output: "## Found it\nTAP, 89 €",
      status: "done",
      error: null,
      started_at: "2026-03-10T12:00:00.000Z",
      ended_at: "2026-03-10T12:01:00.000Z",
      step_count: 0,
      response_entry_ids: null,
      steps: [],
    } as ActivityDetail;
    const message: ConversationMessage = {
      id: "job-result:run-h",
      role: "assistant",
      metadata: {
        kind: "job-result",
        helper: null,
        helperRunId: "run-h",
        at: detail.ended_at!,
        runId: "run-h",
        entryIds: [],
        saved: false,
      },
      parts: [],
    };
    show(message, {}, { getActivityRun: async () => detail });
    expect(
      await screen.findByRole("button", {
        name: "Find the cheapest flight to Lisbon…, Done, Found it. Open the helper",
      }),
    ).toBeTruthy();
  });
});
