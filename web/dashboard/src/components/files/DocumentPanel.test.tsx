import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { DocumentPanel } from "./DocumentPanel";
import { renderWithFiles, storedFile, type StoredFile } from "./files.support";

afterEach(cleanup);

const MB = 1_000_000;
const MIB = 1024 * 1024;

function renderPanel(file: StoredFile, options?: { gcTime?: number }) {
  return renderWithFiles(<DocumentPanel fileId={file.id} file={file} />, [file], options);
}

function csv(rows: number): string {
  return ["name,amount", ...Array.from({ length: rows }, (_, index) => `row ${index},${index}`)].join("\n");
}

describe("the document panel", () => {
  it("names the file with its kind and size", () => {
    renderPanel(storedFile("data.csv", "text/plain", "a,b\n", 1536));
    expect(screen.getByRole("heading", { name: "data.csv" })).toBeTruthy();
    expect(screen.getByText("Spreadsheet · 2 kB")).toBeTruthy();
  });

  it.each([
    ["text", storedFile("server.log", "text/plain", "started\nlistening on 8080"), /listening on 8080/],
    ["Markdown", storedFile("notes.md", "text/markdown", "# Plan\n\nShip it."), "Ship it."],
    ["an unknown kind", storedFile("bundle.zip", "application/zip", "PK"), "This file can't be previewed"],
  ])("shows %s", async (_kind, file, text) => {
    renderPanel(file);
    expect(await screen.findByText(text)).toBeTruthy();
  });

  it("colours source code with Shiki", async () => {
    renderPanel(storedFile("total.py", "text/x-python", "def total(values):\n    return sum(values)\n"));
    const code = await screen.findByTestId("code-view", {}, { timeout: 25_000 });
    expect(code.textContent).toContain("return sum(values)");
    expect(code.querySelector("span[style*=color]")).not.toBeNull();
  }, 30_000);

  it("shows a picture from an object address", async () => {
    renderPanel(storedFile("dot.png", "image/png", new Uint8Array([137, 80, 78, 71])));
    const image = await screen.findByRole("img", { name: "dot.png" });
    expect(image.getAttribute("src")).toMatch(/^blob:/);
  });

  it("shows at most 500 rows of a CSV file and says how many there are", async () => {
    renderPanel(storedFile("big.csv", "text/csv", csv(501)));
    expect(await screen.findByText("row 499")).toBeTruthy();
    expect(screen.queryByText("row 500")).toBeNull();
    expect(screen.getByText("Showing the first 500 of 501 rows. Download the file for the rest.")).toBeTruthy();
  });

  it("says an empty CSV file is empty", async () => {
    renderPanel(storedFile("empty.csv", "text/csv", "\n"));
    expect(await screen.findByText("This spreadsheet is empty")).toBeTruthy();
  });

  it.each([
    ["a 200 MB text file", storedFile("huge.log", "text/plain", "", 200 * MB)],
    ["a 200 MB CSV file", storedFile("huge.csv", "text/csv", "", 200 * MB)],
    ["a 30 MiB document", storedFile("long.docx", "application/octet-stream", "", 30 * MIB)],
  ])("offers %s for download without fetching it", async (_name, file) => {
    const { fetchAttachment } = renderPanel(file);
    expect(await screen.findByText("This file is too large to preview")).toBeTruthy();
    expect(screen.getAllByRole("button", { name: `Download ${file.filename}` }).length).toBeGreaterThan(0);
    expect(fetchAttachment).not.toHaveBeenCalled();
  });

  it("says a file that cannot be fetched couldn't be read", async () => {
    const file = storedFile("gone.txt", "text/plain", "x");
    renderWithFiles(<DocumentPanel fileId={file.id} file={file} />, []);
    expect(await screen.findByText("This file couldn't be read")).toBeTruthy();
  });

  it("lets the file's bytes leave the cache once no view uses them", async () => {
    const file = storedFile("notes.txt", "text/plain", "hello");
    const { queryClient, unmount } = renderPanel(file, { gcTime: 10 });
    expect(await screen.findByText("hello")).toBeTruthy();
    unmount();
    await waitFor(() =>
      expect(queryClient.getQueryCache().find({ queryKey: ["attachment", file.id] })).toBeUndefined(),
    );
  });
});

describe("the download", () => {
  it("saves the file's bytes under its name", async () => {
    const file = storedFile("report.txt", "text/plain", "quarterly");
    const { runtime } = renderPanel(file);
    const header = screen.getByRole("banner");
    fireEvent.click(within(header).getByRole("button", { name: "Download report.txt" }));
    await waitFor(() => expect(runtime.saveFile).toHaveBeenCalledTimes(1));
    const [name, type, bytes] = runtime.saveFile.mock.calls[0] as [string, string, Uint8Array];
    expect([name, type, new TextDecoder().decode(bytes)]).toEqual(["report.txt", "text/plain", "quarterly"]);
  });

  it("shows the save's failure as a notice and can be pressed again", async () => {
    const file = storedFile("report.txt", "text/plain", "quarterly");
    const { runtime } = renderPanel(file);
    runtime.saveFile.mockRejectedValueOnce("Your Downloads folder could not be found.");
    const button = within(screen.getByRole("banner")).getByRole("button", { name: "Download report.txt" });
    fireEvent.click(button);
    expect(await screen.findByText("Your Downloads folder could not be found.")).toBeTruthy();
    await waitFor(() => expect((button as HTMLButtonElement).disabled).toBe(false));
  });
});
