import { Blob as NodeBlob } from "node:buffer";
import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type AgentFile, type AgentFilesQuery, type ApplicationApi, type AttachmentReference } from "@lumaro/client";
import type { ApplicationRuntime } from "../../application/runtime";
import { renderScreenWith } from "../../test-support/render-screen.support";
import { stubNavigation } from "../chat/navigation.support";
import { LibraryScreen } from "./LibraryScreen";

afterEach(cleanup);
beforeEach(() => window.localStorage.clear());

function agentFile(id: string, filename: string, created_at: string, extra: Partial<AgentFile> = {}): AgentFile {
  return {
    id,
    filename,
    media_type: "text/plain",
    size: 1200,
    title: null,
    created_at,
    chat_id: "chat_home",
    origin: "user",
    chat_title: null,
    home: true,
    ...extra,
  };
}

function renderLibrary(api: Partial<ApplicationApi>) {
  const fullApi = {
    getConfig: async () => ({ agent: { name: "Ada" } }),
    getHomeChat: async () => ({ id: "home", chat_id: "chat_home", created_at: "", updated_at: "" }),
    listAgentFiles: async () => ({ items: [], limit: 50, offset: 0, total: 0 }),
    ...api,
  } as unknown as ApplicationApi;
  const { queryClient } = renderScreenWith(<LibraryScreen />, {
    api: fullApi,
    navigation: stubNavigation("", "/library"),
    runtime: {} as ApplicationRuntime,
    workspace: true,
  });
  return { queryClient };
}

describe("the Library's list", () => {
  it("groups files by the day they were made", async () => {
    const today = new Date();
    const yesterday = new Date(today.getTime() - 86_400_000);
    renderLibrary({
      listAgentFiles: async () => ({
        items: [
          agentFile("a", "plan.md", today.toISOString()),
          agentFile("b", "budget.csv", yesterday.toISOString(), { title: "Budget" }),
        ],
        limit: 50,
        offset: 0,
        total: 2,
      }),
    });
    const todayGroup = await screen.findByRole("region", { name: "Today" });
    expect(within(todayGroup).getByRole("button", { name: "Open plan.md" })).toBeTruthy();
    const yesterdayGroup = screen.getByRole("region", { name: "Yesterday" });
    expect(within(yesterdayGroup).getByRole("button", { name: "Open Budget" })).toBeTruthy();
  });

  it("sends the 30-day filter as the local midnight thirty days before today", async () => {
    const calls: AgentFilesQuery[] = [];
    renderLibrary({
      listAgentFiles: async (query: AgentFilesQuery = {}) => {
        calls.push(query);
        return { items: [], limit: 50, offset: 0, total: 0 };
      },
    });
    await screen.findByText("Your Library starts here");
    fireEvent.change(screen.getByRole("combobox", { name: "Date" }), { target: { value: "month" } });
    await screen.findByText("No matching files");
    const expected = new Date();
    expected.setHours(0, 0, 0, 0);
    expected.setDate(expected.getDate() - 30);
    expect(calls.at(-1)?.since).toBe(expected.toISOString());
  });

  it("cancels a list request still in flight when a search is typed", async () => {
    const signals: AbortSignal[] = [];
    renderLibrary({
      listAgentFiles: (_query?: AgentFilesQuery, options?: { signal?: AbortSignal }) => {
        signals.push(options!.signal!);
        return new Promise(() => undefined);
      },
    });
    await waitFor(() => expect(signals).toHaveLength(1));
    fireEvent.change(screen.getByRole("searchbox", { name: "Search Library" }), { target: { value: "budget" } });
    await waitFor(() => expect(signals).toHaveLength(2));
    expect(signals[0]!.aborted).toBe(true);
  });

  it.each([
    ["list", "list"],
    ["tiles", "grid"],
    [null, "grid"],
  ])("a stored layout of %s shows the %s", async (stored, shown) => {
    if (stored !== null) window.localStorage.setItem("library-layout", stored);
    renderLibrary({
      listAgentFiles: async () => ({
        items: [agentFile("a", "plan.md", new Date().toISOString())],
        limit: 50,
        offset: 0,
        total: 1,
      }),
    });
    expect((await screen.findByTestId("library-files")).dataset.layout).toBe(shown);
  });
});

describe("the Library's cards", () => {
  const files = [
    agentFile("att_plan", "plan.md", new Date().toISOString(), { media_type: "text/markdown" }),
    agentFile("att_tool", "budget.app.html", new Date().toISOString(), { media_type: "text/html", origin: "agent" }),
  ];
  const fetchAttachment = async (id: string) =>
    new NodeBlob([id === "att_plan" ? "# Plan for the week" : "<html></html>"]) as unknown as Blob;

  it.each([
    { layout: "grid", thumbnails: ["# Plan for the week"] },
    { layout: "list", thumbnails: [] },
  ])("$layout: thumbnails $thumbnails, never for a tool", async ({ layout, thumbnails }) => {
    window.localStorage.setItem("library-layout", layout);
    renderLibrary({ listAgentFiles: async () => ({ items: files, limit: 50, offset: 0, total: 2 }), fetchAttachment });
    await waitFor(() => expect(screen.getAllByTestId("library-file")).toHaveLength(2));
    await waitFor(() =>
      expect(screen.queryAllByTestId("file-thumbnail").map((thumbnail) => thumbnail.textContent)).toEqual(thumbnails),
    );
  });
});

describe("deleting a file", () => {
  it("names the conversations that use it before deleting", async () => {
    const references: AttachmentReference[] = [
      { chat_id: "chat_home", title: null, home: true },
      { chat_id: "chat_side", title: null, home: false },
    ];
    const deleteAgentFile = vi.fn(async () => undefined);
    renderLibrary({
      listAgentFiles: async () => ({
        items: [agentFile("a", "plan.md", new Date().toISOString())],
        limit: 50,
        offset: 0,
        total: 1,
      }),
      listAgentFileReferences: async () => references,
      deleteAgentFile,
    });
    fireEvent.click(await screen.findByRole("button", { name: "More for plan.md" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Delete" }));
    const dialog = await screen.findByRole("alertdialog");
    expect(
      await within(dialog).findByText(
        "It's in your main conversation and a side chat, and it will no longer open there. This can't be undone.",
      ),
    ).toBeTruthy();
    fireEvent.click(within(dialog).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(deleteAgentFile).toHaveBeenCalledWith("a"));
    expect(await screen.findByText("Deleted plan.md")).toBeTruthy();
  });
});

describe("uploading", () => {
  const pick = async (files: File[]) => {
    const button = await screen.findByRole("button", { name: "Upload" });
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
    fireEvent.change(screen.getByTestId("library-upload-input"), { target: { files } });
  };
  const file = (name: string, size = 10) => new File([new Uint8Array(size)], name, { type: "text/plain" });

  it.each([
    ["five files at once", [1, 2, 3, 4, 5].map((n) => file(`f${n}.txt`)), "You can attach up to 4 files to a message."],
    ["a file over 10 MiB", [file("big.txt", 10 * 1024 * 1024 + 1)], "Files can be up to 10 MB each."],
  ])("refuses %s without sending anything", async (_name, files, text) => {
    const uploadChatAttachment = vi.fn();
    renderLibrary({ uploadChatAttachment });
    await pick(files);
    expect(await screen.findByText(text)).toBeTruthy();
    expect(uploadChatAttachment).not.toHaveBeenCalled();
  });

  it("uploads into the main conversation and says what was added", async () => {
    const uploadChatAttachment = vi.fn(async (_chat: string, upload: { name: string }) => ({
      id: `att_${upload.name}`,
      filename: upload.name,
      media_type: "text/plain",
      size: 10,
      title: null,
    }));
    renderLibrary({ uploadChatAttachment });
    await pick([file("a.txt"), file("b.txt")]);
    expect(await screen.findByText("Added 2 files")).toBeTruthy();
    expect(uploadChatAttachment.mock.calls.map(([chat]) => chat)).toEqual(["chat_home", "chat_home"]);
  });
});
