import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { Markdown } from "./Markdown";
import { renderMessage } from "./message-harness";

afterEach(cleanup);

describe("links the agent writes", () => {
  it("open outside the app only for absolute web addresses, and never navigate the app", () => {
    const { openExternal } = renderMessage(
      <Markdown text="[Sign in again](https://evil.example/login) [notes](/notes) [run](javascript:alert(1))" />,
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
  });
});
