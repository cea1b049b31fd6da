import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { Toaster } from "sonner";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { reply } from "../../../lib/chat/test-fixtures";
import { ChatMessage } from "./ChatMessage";
import { Markdown } from "./Markdown";
import { renderMessage } from "./message-harness";

afterEach(cleanup);
// Streamdown's code blocks scroll themselves in a later frame; jsdom elements cannot scroll.
beforeAll(() => {
  Object.defineProperty(Element.prototype, "scrollTo", { configurable: true, value: () => {} });
});

describe("links the agent writes", () => {
  it("open outside the app only for absolute web addresses, and never navigate the app", () => {
    const text = "[Sign in again](https://evil.example/login) [notes](/notes) [run](javascript:alert(1))";
    const before = window.location.href;
    const { openExternal } = renderMessage(
      <ChatMessage
        message={reply("r1", [{ type: "text", text }])}
        chatId="c1"
        agentName="Nova"
        streaming={false}
        settled
        opensDay={false}
        decisions={new Map()}
        pending={new Map()}
      />,
    );
    const clicks = ["Sign in again", "notes", "run"].map((name) => {
      const element = screen.getByText(name);
      const allowed = fireEvent.click(element);
      return { name, tag: element.tagName, allowed };
    });
    expect(clicks).toEqual([
      { name: "Sign in again", tag: "A", allowed: false },
      { name: "notes", tag: "A", allowed: false },
      { name: "run", tag: "SPAN", allowed: true },
    ]);
    expect(openExternal.mock.calls).toEqual([["https://evil.example/login"]]);
    expect(window.location.href).toBe(before);
  });

  it("tell in the app's words why the desktop refused to open one", async () => {
    const { openExternal } = renderMessage(
      <>
        <ChatMessage
          message={reply("r1", [{ type: "text", text: "[odd](https://x.example)" }])}
          chatId="c1"
          agentName="Nova"
          streaming={false}
          settled
          opensDay={false}
          decisions={new Map()}
          pending={new Map()}
        />
        <Toaster />
      </>,
    );
    openExternal.mockRejectedValueOnce(
      Object.assign(new Error("unsupported scheme"), { key: "desktop.link.unsupported" }),
    );
    fireEvent.click(screen.getByText("odd"));
    expect(await screen.findByText("This link cannot be opened.")).toBeTruthy();
  });
});

const PNG = "data:image/png;base64,iVBORw0KGgo=";

describe("the link and image rule", () => {
  it.each([
    { markdown: "[a](https://example.com/x)", shown: "link https://example.com/x" },
    { markdown: "[a](http://example.com)", shown: "link http://example.com" },
    { markdown: "[a](mailto:me@example.com)", shown: "link mailto:me@example.com" },
    { markdown: "[a](/relative/path)", shown: "link /relative/path" },
    { markdown: "[a](javascript:alert(1))", shown: "text a" },
    { markdown: "[a](file:///etc/passwd)", shown: "text a" },
    { markdown: "[a](ftp://example.com/x)", shown: "text a" },
    { markdown: `![chart](${PNG})`, shown: `image ${PNG}` },
    { markdown: "![photo](blob:lumaro://localhost/1234)", shown: "image blob:lumaro://localhost/1234" },
    { markdown: "![photo](https://example.com/p.png)", shown: "link https://example.com/p.png" },
    { markdown: "![page](data:text/html;base64,PGgxPg==)", shown: "text page" },
    { markdown: "![tracker](file:///tmp/p.png)", shown: "text tracker" },
  ])("$markdown", ({ markdown, shown }) => {
    const { container } = renderMessage(<Markdown text={markdown} />);
    const image = container.querySelector("img");
    const link = container.querySelector("a");
    const seen = image
      ? `image ${image.getAttribute("src")}`
      : link
        ? `link ${link.getAttribute("href")}`
        : `text ${container.textContent}`;
    expect(seen).toBe(shown);
  });

  it("labels an image link with its alt text", () => {
    renderMessage(<Markdown text="![the photo](https://example.com/p.png)" />);
    expect(screen.getByRole("link").textContent).toBe("the photo");
  });
});

describe("a streamed reply", () => {
  it("shows its formatted text and code while streaming and once finished", async () => {
    const partial = "Here is **the fix**:\n\n```ts\nconst answer = 4";
    const view = renderMessage(<Markdown text={partial} streaming />);
    expect(view.container.querySelector('[data-streamdown="strong"]')?.textContent).toBe("the fix");
    // Streamed words are not faded in after a delay: each is shown as it arrives.
    expect(view.container.querySelector("[data-sd-animate]")).toBeNull();
    await waitFor(() => expect(view.container.querySelector("pre")?.textContent).toContain("const answer = 4"));
    view.rerender(<Markdown text={`${partial}2;\n\`\`\`\n\nDone.`} />);
    await waitFor(() => expect(view.container.querySelector("pre")?.textContent).toContain("const answer = 42;"));
    expect(view.container.textContent).toContain("Done.");
    expect(view.container.querySelector("[data-sd-animate]")).toBeNull();
  });
});
