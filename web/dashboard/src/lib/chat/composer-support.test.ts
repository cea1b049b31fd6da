import type { Accepted } from "@lumaro/client";
import { Outbox } from "@lumaro/client";
import { describe, expect, it, vi } from "vitest";
import { ChatActionSender } from "./action-sender";
import { ChatDraftStore, draftFile } from "./drafts";
import type { ConversationMessage } from "./messages";
import { retryMessageId } from "./message-ids";

describe("composer drafts", () => {
  const file = (url: string | null, id = url ?? "plain") => ({
    id,
    file: new File(["x"], "x.txt"),
    filename: "x.txt",
    mediaType: "text/plain",
    url,
  });

  it("keeps drafts per chat, forgets empty ones and tells listeners of each change", () => {
    const store = new ChatDraftStore();
    const listener = vi.fn();
    store.subscribe(listener);
    store.setText("a", "Hello");
    store.setFiles("b", [file(null)]);
    expect(store.get("a")).toEqual({ text: "Hello", files: [] });
    store.setText("a", "");
    expect(store.get("a")).toEqual({ text: "", files: [] });
    store.setText("c", "");
    expect(listener).toHaveBeenCalledTimes(3);
  });

  it.each([
    { draft: "  Book it  ", sent: "Book it", text: "" },
    { draft: "Book it now", sent: "Book it", text: "Book it now" },
  ])("clears the text $draft only if it is what was sent", ({ draft, sent, text }) => {
    const store = new ChatDraftStore();
    store.set("a", { text: draft, files: [file(null)] });
    store.clearTextIfMatches("a", sent);
    expect(store.get("a").text).toBe(text);
  });

  it("names a file by its own name and type, an unknown type as octet-stream", () => {
    expect(draftFile(new File(["x"], "notes"), "f1")).toMatchObject({
      id: "f1",
      filename: "notes",
      mediaType: "application/octet-stream",
    });
    expect(draftFile(new File(["x"], "a.png", { type: "image/png" })).mediaType).toBe("image/png");
  });

  it("removes only the files named, releasing their previews, and keeps files added meanwhile", () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
    const store = new ChatDraftStore();
    store.set("a", { text: "Look", files: [file("blob:1"), file("blob:2")] });
    store.addFiles("a", [file("blob:3")]);
    store.removeFiles("a", new Set(["blob:1", "blob:2"]));
    expect(store.get("a").files.map((kept) => kept.id)).toEqual(["blob:3"]);
    expect(revoke.mock.calls).toEqual([["blob:1"], ["blob:2"]]);
    revoke.mockRestore();
  });

  it("lets one submit of a chat begin at a time", () => {
    const store = new ChatDraftStore();
    expect(store.beginSubmit("a")).toBe(true);
    expect(store.beginSubmit("a")).toBe(false);
    expect(store.beginSubmit("b")).toBe(true);
    store.endSubmit("a");
    expect(store.isSubmitting("a")).toBe(false);
    expect(store.beginSubmit("a")).toBe(true);
  });

  it("revokes every file's preview and forgets everything when disposed", () => {
    const revoke = vi.spyOn(URL, "revokeObjectURL").mockImplementation(() => undefined);
    const store = new ChatDraftStore();
    const listener = vi.fn();
    store.subscribe(listener);
    store.setFiles("a", [file("blob:1"), file(null)]);
    store.setFiles("b", [file("blob:2")]);
    listener.mockClear();
    store.dispose();
    expect(revoke.mock.calls).toEqual([["blob:1"], ["blob:2"]]);
    expect(store.get("a").files).toEqual([]);
    store.setText("a", "x");
    expect(listener).not.toHaveBeenCalled();
    revoke.mockRestore();
  });
});

describe("message ids on retry", () => {
  const message = (saved: boolean): ConversationMessage => ({
    id: "m1",
    role: "user",
    metadata: { kind: "user", runId: null, entryIds: [], saved },
    parts: [],
  });
  it.each([
    { name: "never acknowledged", saved: false, submitted: [], id: "m1" },
    { name: "acknowledged", saved: false, submitted: ["m1"], id: "new" },
    { name: "saved", saved: true, submitted: [], id: "new" },
  ])("a message $name", ({ saved, submitted, id }) => {
    expect(retryMessageId(message(saved), new Set(submitted), () => "new")).toBe(id);
  });

  it("makes a fresh UUID by default", () => {
    expect(retryMessageId(message(true), new Set())).toMatch(/^[0-9a-f-]{36}$/);
  });
});

describe("fixed-text sender", () => {
  function sender() {
    const pending: ((accepted: Accepted) => void)[] = [];
    const sendMessage = vi.fn(
      (_chat: string, _input: { client_id: string }) => new Promise<Accepted>((resolve) => pending.push(resolve)),
    );
    const acceptInput = vi.fn();
    const outbox = new Outbox();
    return {
      actions: new ChatActionSender(sendMessage, acceptInput, outbox),
      sendMessage,
      acceptInput,
      outbox,
      pending,
    };
  }

  it("sends a text once while it is in flight, records the acknowledgement and frees the client id", async () => {
    const { actions, sendMessage, acceptInput, outbox, pending } = sender();
    const first = actions.send("c1", "Yes, go ahead");
    expect(actions.send("c1", "Yes, go ahead")).toBe(first);
    await Promise.resolve();
    expect(sendMessage).toHaveBeenCalledTimes(1);
    const clientId = sendMessage.mock.calls[0]![1].client_id;
    expect(sendMessage.mock.calls[0]).toEqual(["c1", { text: "Yes, go ahead", client_id: clientId }]);
    pending[0]!({ chat_id: "c1", request_id: "q1" });
    await first;
    expect(acceptInput).toHaveBeenCalledWith("c1", clientId, { chat_id: "c1", request_id: "q1" }, "Yes, go ahead");
    expect(outbox.clientId("c1", "Yes, go ahead", [])).not.toBe(clientId);
  });

  it("sends another chat's or another text's message on its own", async () => {
    const { actions, sendMessage } = sender();
    void actions.send("c1", "Yes");
    void actions.send("c2", "Yes");
    void actions.send("c1", "No");
    await Promise.resolve();
    expect(sendMessage).toHaveBeenCalledTimes(3);
  });

  it("keeps the client id after a failure so that a retry is recognised", async () => {
    const outbox = new Outbox();
    const sendMessage = vi
      .fn()
      .mockRejectedValueOnce(new Error("offline"))
      .mockResolvedValue({ chat_id: "c1", request_id: "q1" });
    const actions = new ChatActionSender(sendMessage, vi.fn(), outbox);
    await expect(actions.send("c1", "Yes")).rejects.toThrow("offline");
    await actions.send("c1", "Yes");
    expect(sendMessage.mock.calls[1]![1].client_id).toBe(sendMessage.mock.calls[0]![1].client_id);
  });
});
