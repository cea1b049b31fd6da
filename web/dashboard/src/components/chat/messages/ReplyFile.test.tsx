import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { ApplicationApi } from "@lumaro/client";
import { afterEach, describe, expect, it } from "vitest";
import { ATTACHMENT_METADATA_KEY } from "../../../lib/chat/attachments";
import type { ConversationMessage } from "../../../lib/chat/messages";
import { reply } from "../../../lib/chat/test-fixtures";
import { loanDocument } from "../../../lib/interactive/fixtures.support";
import { renderChatMessage } from "./message-harness";
import "../../../lib/jsdom-blob.support";

afterEach(cleanup);

function filePart(id: string, filename: string, mediaType: string, title: string | null = null) {
  return {
    type: "file",
    url: `attachment:${id}`,
    mediaType,
    filename,
    providerMetadata: { [ATTACHMENT_METADATA_KEY]: { attachmentId: id, size: 120, title } },
  } as ConversationMessage["parts"][number];
}

const CONTENT: Record<string, string> = {
  tool: "<h1>Tip calculator</h1><script>alert(1)</script>",
  answer: JSON.stringify(loanDocument()),
  notes: "# Notes",
};

function showReply(parts: ConversationMessage["parts"], failing: ReadonlySet<string> = new Set()) {
  const api: Partial<ApplicationApi> = {
    fetchAttachment: async (id: string) => {
      if (failing.has(id)) throw new Error("gone");
      return new Blob([CONTENT[id] ?? ""]);
    },
  };
  return renderChatMessage(reply("r1", parts), {}, api);
}

describe("files in a reply", () => {
  it("shows a tool as a still preview card that opens the tool in the side panel and is outlined while open", async () => {
    showReply([filePart("tool", "tip.app.html", "text/html", "Tip calculator")]);
    const preview = await screen.findByTestId("tool-preview");
    expect(preview.getAttribute("sandbox")).toBe("");
    expect(preview.getAttribute("referrerpolicy")).toBe("no-referrer");
    expect(preview.getAttribute("tabindex")).toBe("-1");
    expect(preview.closest("[aria-hidden='true']")).not.toBeNull();
    const document = preview.getAttribute("srcdoc")!;
    expect(document).toContain("<h1>Tip calculator</h1>");
    expect(document).toContain("script-src 'none'");

    const card = screen.getByTestId("tool-card");
    expect(card.getAttribute("data-open")).toBe("false");
    fireEvent.click(within(card).getByRole("button", { name: "Open Tip calculator" }));
    await waitFor(() => expect(screen.getByTestId("side-panel-file").getAttribute("data-item")).toBe("tool"));
    expect(card.getAttribute("data-open")).toBe("true");
  });

  it("asks to open a tool whose page cannot be read", async () => {
    showReply([filePart("tool", "tip.app.html", "application/octet-stream")], new Set(["tool"]));
    expect(await screen.findByText("Open app to view")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Open tip.app.html" })).toBeTruthy();
  });

  it("shows an interactive answer as its card in the thread", async () => {
    showReply([filePart("answer", "loan.ui.json", "application/vnd.orvanel.ui+json")]);
    expect(await screen.findByRole("heading", { name: "Loan calculator" })).toBeTruthy();
    expect(screen.getByRole("button", { name: "Keep in Library" })).toBeTruthy();
  });

  it.each([
    ["an HTML page that is not an app", "page.html", "text/html"],
    ["a .app.html file of another type", "x.app.html", "text/plain"],
  ])("shows %s as a file tile", (_case, filename, mediaType) => {
    showReply([filePart("notes", filename, mediaType)]);
    expect(screen.queryByTestId("tool-card")).toBeNull();
    expect(screen.getByRole("button", { name: new RegExp(`^${filename}`) })).toBeTruthy();
  });
});
