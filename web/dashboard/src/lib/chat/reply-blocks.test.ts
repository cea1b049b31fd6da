import { describe, expect, it } from "vitest";
import { attachmentPart } from "./attachments";
import type { ConversationMessage } from "./messages";
import { replyBlocks, type ReplyBlock } from "./reply-blocks";
import { reply, toolPart } from "./test-fixtures";

const text = (value: string) => ({ type: "text" as const, text: value });
const file = (id: string) =>
  attachmentPart({ id, filename: `${id}.pdf`, media_type: "application/pdf", size: 10, title: null });
const bareFile = { type: "file" as const, mediaType: "image/png", url: "blob:x" };
const plan = (id: string, ...titles: string[]) =>
  toolPart(id, "update_plan", "output-available", {
    input: { steps: titles.map((title) => ({ title, status: "pending" })) },
  });
const done = (id: string, name = "web_search") => toolPart(id, name, "output-available");

function shape(block: ReplyBlock): string {
  switch (block.kind) {
    case "markdown":
      return `text ${block.text}`;
    case "file":
      return `file ${block.attachment.id}`;
    case "plan":
      return `plan ${block.steps.map((step) => step.title).join(",")}`;
    case "tools":
      return `tools ${block.parts.map((part) => part.toolCallId).join(",")}`;
  }
}

const cases: {
  name: string;
  parts: ConversationMessage["parts"];
  outcomes?: Record<string, boolean | null>;
  blocks: string[];
}[] = [
  { name: "nothing", parts: [], blocks: [] },
  { name: "blank text is no block", parts: [text("  \n"), bareFile], blocks: [] },
  {
    name: "consecutive tools form one group; text closes it",
    parts: [done("a"), done("b"), text("so"), done("c")],
    blocks: ["tools a,b", "text so", "tools c"],
  },
  {
    name: "a file with a record is a card and closes the group; a file without one is nothing",
    parts: [done("a"), bareFile, done("b"), file("f1"), done("c")],
    blocks: ["tools a,b", "file f1", "tools c"],
  },
  {
    name: "the first update_plan shows the latest plan; later ones add nothing",
    parts: [done("a"), plan("p1", "old"), done("b"), plan("p2", "new", "two"), done("c")],
    blocks: ["tools a", "plan new,two", "tools b,c"],
  },
  {
    name: "helpers that started are left to their cards; failed or denied ones stay steps",
    parts: [
      done("a"),
      toolPart("h1", "delegate", "output-available"),
      toolPart("h2", "run_job", "input-available"),
      toolPart("h3", "run_job", "output-error", { errorText: "no" }),
      toolPart("h4", "delegate", "output-denied"),
    ],
    blocks: ["tools a,h3,h4"],
  },
  {
    name: "views and platform cards that worked leave their files; failed ones or error outcomes stay",
    parts: [
      toolPart("u1", "render_ui", "output-available"),
      toolPart("u2", "show_platform_card", "output-available"),
      toolPart("u3", "render_ui", "output-available"),
      toolPart("u4", "render_ui", "output-error", { errorText: "bad" }),
      toolPart("u5", "show_platform_card", "input-available"),
    ],
    outcomes: { u3: true },
    blocks: ["tools u3,u4,u5"],
  },
  {
    name: "a skipped tool does not split the group",
    parts: [done("a"), toolPart("h1", "delegate", "output-available"), done("b")],
    blocks: ["tools a,b"],
  },
];

describe("replyBlocks", () => {
  it.each(cases)("$name", ({ parts, outcomes, blocks }) => {
    const message = reply("m1", parts, outcomes ? { toolOutcomes: outcomes } : {});
    expect(replyBlocks(message).map(shape)).toEqual(blocks);
  });
});
