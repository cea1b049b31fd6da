import { cleanup, screen, waitFor } from "@testing-library/react";
import JSZip from "jszip";
import { afterEach, describe, expect, it } from "vitest";
import { previewKind } from "../../lib/files/file-kinds";
import { FileThumbnail } from "./FileThumbnail";
import { renderWithFiles, storedFile, type StoredFile } from "./files.support";

afterEach(cleanup);

const DOCX = "application/vnd.openxmlformats-officedocument.wordprocessingml.document";

/** The smallest Word document docx-preview reads: one paragraph per line, then the section's properties if any. */
async function wordDocument(lines: string[], section = ""): Promise<Uint8Array> {
  const zip = new JSZip();
  const body = lines.map((line) => `<w:p><w:r><w:t>${line}</w:t></w:r></w:p>`).join("") + section;
  zip.file(
    "word/document.xml",
    `<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>${body}</w:body></w:document>`,
  );
  zip.file(
    "_rels/.rels",
    '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" ' +
      'Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>',
  );
  return zip.generateAsync({ type: "uint8array" });
}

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

  it.each([
    { page: "Word's default page", section: "", width: "8.5in", margin: "1in" },
    {
      page: "its own A4 page",
      section:
        '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="720" w:right="720" w:bottom="720" w:left="720"/></w:sectPr>',
      width: "595.3pt",
      margin: "36pt",
    },
  ])("lays the first page of a Word document out on $page", async ({ section, width, margin }) => {
    renderThumbnail(storedFile("letter.docx", DOCX, await wordDocument(["Dear reader,"], section)));
    await waitFor(() => expect(screen.getByTestId("office-thumbnail").textContent).toContain("Dear reader"));
    const page = screen.getByTestId("office-thumbnail").querySelector<HTMLElement>("section.docx")!;
    expect({ width: page.style.width, margin: page.style.paddingLeft }).toEqual({ width, margin });
  });

  it("draws the first page of a Word document rather than its kind icon", async () => {
    renderThumbnail(storedFile("letter.docx", DOCX, await wordDocument(["Dear reader,", "The garden is in bloom."])));
    await waitFor(() => expect(screen.getByTestId("office-thumbnail").textContent).toContain("in bloom"));
    expect(screen.getByTestId("file-thumbnail").querySelector("svg")).toBeNull();
  });

  it.each([
    ["a Word document cut short", "cut.docx", DOCX],
    [
      "a deck that is not an archive",
      "noise.pptx",
      "application/vnd.openxmlformats-officedocument.presentationml.presentation",
    ],
  ])("keeps the kind icon for %s", async (_damage, name, type) => {
    const bytes = name.endsWith(".docx")
      ? (await wordDocument(["Hello"])).subarray(0, 60)
      : new Uint8Array(500).fill(7);
    renderThumbnail(storedFile(name, type, bytes));
    await waitFor(() => expect(screen.getByTestId("file-thumbnail").querySelector("svg")).not.toBeNull());
    expect(screen.queryByTestId("office-thumbnail")).toBeNull();
  });
});
