import { act, cleanup, screen, waitFor } from "@testing-library/react";
import type { Attachment } from "@lumaro/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { attachmentPart } from "../../../lib/chat/attachments";
import type { ConversationMessage } from "../../../lib/chat/messages";
import { renderChatMessage } from "./message-harness";

const photo: Attachment = { id: "a1", filename: "beach.png", media_type: "image/png", size: 2048, title: null };
const report: Attachment = {
  id: "a2",
  filename: "report.pdf",
  media_type: "application/pdf",
  size: 3 * 1024 * 1024,
  title: null,
};

function userMessage(parts: ConversationMessage["parts"]): ConversationMessage {
  return {
    id: "u1",
    role: "user",
    metadata: { kind: "user", runId: null, entryIds: ["e1", "e2"], saved: true },
    parts,
  };
}

function show(message: ConversationMessage, api: Parameters<typeof renderChatMessage>[2] = {}) {
  return renderChatMessage(message, { settled: true }, api);
}

let created: string[];
let revoked: string[];
beforeEach(() => {
  created = [];
  revoked = [];
  URL.createObjectURL = vi.fn(() => {
    const url = `blob:test/${created.length + 1}`;
    created.push(url);
    return url;
  });
  URL.revokeObjectURL = vi.fn((url: string) => void revoked.push(url));
});
afterEach(cleanup);

describe("a user message", () => {
  it("fetches a stored image through the platform, shows it from an object URL and releases it when it goes", async () => {
    let deliver!: (blob: Blob) => void;
    const fetchAttachment = vi.fn(() => new Promise<Blob>((resolve) => (deliver = resolve)));
    const view = show(userMessage([attachmentPart(photo), { type: "text", text: "Look at this" }]), {
      fetchAttachment,
    });
    expect(screen.getByRole("img", { name: "Loading image" })).toBeTruthy();
    expect(fetchAttachment).toHaveBeenCalledWith("a1", "image/png", expect.anything());
    await act(async () => deliver(new Blob(["png"], { type: "image/png" })));
    await waitFor(() => expect(screen.getByRole("img", { name: "beach.png" }).getAttribute("src")).toBe("blob:test/1"));
    expect(screen.getByText("Look at this")).toBeTruthy();
    expect(view.queryClient.getQueryData(["attachment", "a1"])).toBeInstanceOf(Blob);
    expect(revoked).toEqual([]);
    view.unmount();
    expect(revoked).toEqual(["blob:test/1"]);
  });

  it("says so when the image cannot be fetched", async () => {
    show(userMessage([attachmentPart(photo)]), { fetchAttachment: async () => Promise.reject(new Error("gone")) });
    expect(await screen.findByText("Preview unavailable")).toBeTruthy();
    expect(created).toEqual([]);
  });

  it("shows an image still being composed from its own address, and other files as tiles", () => {
    show(
      userMessage([
        { type: "file", mediaType: "image/jpeg", url: "blob:local/9", filename: "draft.jpg" },
        attachmentPart(report),
        { type: "file", mediaType: "text/plain", url: "blob:local/10" },
      ]),
    );
    expect(screen.getByRole("img", { name: "draft.jpg" }).getAttribute("src")).toBe("blob:local/9");
    expect(screen.getByRole("button", { name: /report\.pdf/ }).textContent).toContain("3.0 MB");
    expect(screen.getByText("Attached file")).toBeTruthy();
  });
});
