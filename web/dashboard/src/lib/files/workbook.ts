/** A workbook read with SheetJS (the maintained build published as @e965/xlsx) into plain grids of text. */
import { read, utils, type CellObject, type WorkSheet } from "@e965/xlsx";
import { checkZip } from "./zip-guard";

/** Rows and columns beyond these are not read; the sheet says it was cut off. */
export const MAX_SHEET_ROWS = 1000;
export const MAX_SHEET_COLUMNS = 100;
export const MAX_SHEETS = 100;

export interface SheetGrid {
  readonly name: string;
  readonly rows: string[][];
  /** The sheet has rows or columns beyond those read. */
  readonly cutOff: boolean;
}

function cellText(cell: CellObject | undefined): string {
  if (!cell || cell.v === undefined || cell.v === null) return "";
  return cell.w ?? String(cell.v);
}

function sheetGrid(name: string, sheet: WorkSheet): SheetGrid {
  const reference = sheet["!ref"];
  if (!reference) return { name, rows: [], cutOff: false };
  const range = utils.decode_range(reference);
  const lastRow = Math.min(range.e.r, range.s.r + MAX_SHEET_ROWS - 1);
  const lastColumn = Math.min(range.e.c, range.s.c + MAX_SHEET_COLUMNS - 1);
  const dense = sheet["!data"] as CellObject[][] | undefined;
  const rows: string[][] = [];
  for (let r = range.s.r; r <= lastRow; r++) {
    const row: string[] = [];
    for (let c = range.s.c; c <= lastColumn; c++) {
      row.push(cellText(dense ? dense[r]?.[c] : (sheet[utils.encode_cell({ r, c })] as CellObject | undefined)));
    }
    rows.push(row);
  }
  const full = sheet["!fullref"] ? utils.decode_range(sheet["!fullref"]) : range;
  return { name, rows, cutOff: full.e.r > lastRow || full.e.c > lastColumn };
}

function isZip(bytes: Uint8Array): boolean {
  return bytes[0] === 0x50 && bytes[1] === 0x4b;
}

/** The sheets of a workbook; rejects a file that is not one, or an archive that inflates too far. */
export async function readWorkbook(bytes: Uint8Array): Promise<SheetGrid[]> {
  if (isZip(bytes)) await checkZip(bytes);
  const workbook = read(bytes, {
    type: "array",
    dense: true,
    sheetRows: MAX_SHEET_ROWS,
    cellFormula: false,
    cellHTML: false,
    cellStyles: false,
    bookVBA: false,
  });
  if (workbook.SheetNames.length === 0) throw new Error("The workbook has no sheets.");
  return workbook.SheetNames.slice(0, MAX_SHEETS).map((name) => sheetGrid(name, workbook.Sheets[name]!));
}
