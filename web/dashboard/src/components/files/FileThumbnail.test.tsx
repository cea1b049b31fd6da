import { cleanup, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { previewKind } from "../../lib/files/file-kinds";
import { FileThumbnail } from "./FileThumbnail";
import { renderWithFiles, storedFile, type StoredFile } from "./files.support";

afterEach(cleanup);

function renderThumbnail(file: StoredFile) {
  return renderWithFiles(<FileThumbnail file={file} kind={previewKind(file)} />, [file]);
}

describe("file card thumbnails", () => {
  it("shows a small sheet of at most 8 rows by 5 columns, numbers right-aligned", async () => {
    const rows = Array.from({ length: 20 }, (_, r) =>
      Array.from({ length: 9 }, (_, c) => (c === 0 ? `r${r}` : `${r * c}`)),
    );
    renderThumbnail(storedFile("wide.csv", "text/csv", rows.map((row) => row.join(",")).join("\n")));
    const table = await screen.findByRole("table", { hidden: true });
    expect(table.querySelectorAll("tr")).toHaveLength(8);
    expect(table.querySelectorAll("tr")[0]!.querySelectorAll("td")).toHaveLength(5);
    expect(table.querySelectorAll("td")[1]!.className).toContain("text-right");
    expect(table.querySelectorAll("td")[0]!.className).not.toContain("text-right");
  });

  it("shows the start of a text file", async () => {
    renderThumbnail(storedFile("notes.md", "text/markdown", `# Notes\n${"x".repeat(5000)}`));
    await waitFor(() => expect(screen.getByTestId("file-thumbnail").textContent).toMatch(/^# Notes/));
    expect(screen.getByTestId("file-thumbnail").textContent!.length).toBe(1200);
  });

  it("shows the kind icon for a text file too large to read, without fetching it", () => {
    const { fetchAttachment } = renderThumbnail(storedFile("huge.log", "text/plain", "", 300_000_000));
    expect(screen.getByTestId("file-thumbnail").querySelector("svg")).not.toBeNull();
    expect(fetchAttachment).not.toHaveBeenCalled();
  });
});
