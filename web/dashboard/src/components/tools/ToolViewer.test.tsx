import { cleanup, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { mountScreen } from "../chat/conversation.support";
import { ToolViewer } from "./ToolViewer";

afterEach(cleanup);

const tool = (size: number) => ({
  id: "tool-1",
  filename: "budget.app.html",
  media_type: "text/html",
  size,
  title: null,
});

describe("ToolViewer", () => {
  it("offers a tool over 2 MiB for download instead of running it", () => {
    mountScreen(() => <ToolViewer file={tool(2_097_153)} />);
    expect(screen.getByText("This tool is too large to open here")).toBeTruthy();
    expect(screen.getByText(/Tools up to 2 megabytes can run in the app/)).toBeTruthy();
  });

  it("runs a tool of exactly 2 MiB", () => {
    mountScreen(() => <ToolViewer file={tool(2_097_152)} />);
    expect(screen.queryByText("This tool is too large to open here")).toBeNull();
    expect(screen.getByRole("status", { name: "Loading tool" })).toBeTruthy();
  });
});
