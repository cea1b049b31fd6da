import { utils, write } from "@e965/xlsx";
import JSZip from "jszip";
import { describe, expect, it } from "vitest";
import { MAX_SHEET_COLUMNS, MAX_SHEET_ROWS, readWorkbook } from "./workbook";
import { checkZip } from "./zip-guard";

const MIB = 1024 * 1024;

function workbookBytes(): Uint8Array {
  const book = utils.book_new();
  utils.book_append_sheet(
    book,
    utils.aoa_to_sheet([
      ["Item", "Amount"],
      ["Rent", 1200],
      ["Food", 300],
    ]),
    "Budget",
  );
  return new Uint8Array(write(book, { type: "array", bookType: "xlsx" }) as ArrayBuffer);
}

async function rezip(bytes: Uint8Array, edit: (zip: JSZip) => Promise<void>): Promise<Uint8Array> {
  const zip = await JSZip.loadAsync(bytes);
  await edit(zip);
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}

/** A sheet whose dimension claims a billion rows and every column. */
async function billionCellWorkbook(): Promise<Uint8Array> {
  return rezip(workbookBytes(), async (zip) => {
    const path = "xl/worksheets/sheet1.xml";
    const xml = await zip.file(path)!.async("string");
    zip.file(path, xml.replace(/<dimension ref="[^"]*"\/>/, '<dimension ref="A1:XFD1000000000"/>'));
  });
}

/** An archive whose one entry inflates from a few kilobytes to 4 MiB. */
async function zipBomb(): Promise<Uint8Array> {
  const zip = new JSZip();
  zip.file("word/document.xml", new Uint8Array(4 * MIB));
  return zip.generateAsync({ type: "uint8array", compression: "DEFLATE" });
}

/** The same bomb, its headers claiming the entry inflates to 100 bytes. */
async function lyingZipBomb(): Promise<Uint8Array> {
  const bytes = await zipBomb();
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  for (let at = 0; at + 46 <= bytes.length; at++) {
    const signature = view.getUint32(at, true);
    if (signature === 0x04034b50) view.setUint32(at + 22, 100, true);
    if (signature === 0x02014b50) view.setUint32(at + 24, 100, true);
  }
  return bytes;
}

describe("a damaged office file is refused, not rendered", () => {
  const small = { maxInflatedBytes: MIB, maxEntries: 100 };
  it.each([
    ["a truncated archive", async () => workbookBytes().slice(0, 600)],
    ["a zip bomb", zipBomb],
    ["a zip bomb whose directory lies about its size", lyingZipBomb],
    [
      "an archive header followed by noise",
      async () => new TextEncoder().encode("PK\u0003\u0004 not an archive at all"),
    ],
  ])("%s", async (_name, make) => {
    await expect(checkZip(await make(), small)).rejects.toThrow();
  });

  it("a sound workbook passes the archive check and reads", async () => {
    const bytes = workbookBytes();
    await expect(checkZip(bytes, small)).resolves.toBeUndefined();
    const [sheet] = await readWorkbook(bytes);
    expect(sheet).toEqual({
      name: "Budget",
      rows: [
        ["Item", "Amount"],
        ["Rent", "1200"],
        ["Food", "300"],
      ],
      cutOff: false,
    });
  });

  it("a sheet claiming a billion rows is read up to the cut-off", async () => {
    const [sheet] = await readWorkbook(await billionCellWorkbook());
    expect(sheet!.rows.length).toBeLessThanOrEqual(MAX_SHEET_ROWS);
    expect(sheet!.rows[0]!.length).toBeLessThanOrEqual(MAX_SHEET_COLUMNS);
    expect(sheet!.rows[1]!.slice(0, 2)).toEqual(["Rent", "1200"]);
    expect(sheet!.cutOff).toBe(true);
  });

  it("a truncated workbook is refused", async () => {
    await expect(readWorkbook(workbookBytes().slice(0, 900))).rejects.toThrow();
  });
});
