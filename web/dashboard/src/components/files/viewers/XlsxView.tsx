import { utils } from "@e965/xlsx";
import { useState, type KeyboardEvent } from "react";
import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { parseWorkbook } from "../../../lib/files/office-parsers";
import { MAX_SHEET_COLUMNS, MAX_SHEET_ROWS, type SheetGrid } from "../../../lib/files/workbook";
import { UnavailableView } from "../UnavailableView";
import { useParsedFile } from "./useFileQuery";

interface Cell {
  readonly row: number;
  readonly column: number;
}

const MOVES: Record<string, (cell: Cell) => Cell> = {
  ArrowUp: ({ row, column }) => ({ row: row - 1, column }),
  ArrowDown: ({ row, column }) => ({ row: row + 1, column }),
  ArrowLeft: ({ row, column }) => ({ row, column: column - 1 }),
  ArrowRight: ({ row, column }) => ({ row, column: column + 1 }),
};

function clamp(cell: Cell, sheet: SheetGrid): Cell {
  const rows = Math.max(sheet.rows.length, 1);
  const columns = Math.max(sheet.rows[0]?.length ?? 1, 1);
  return { row: Math.min(Math.max(cell.row, 0), rows - 1), column: Math.min(Math.max(cell.column, 0), columns - 1) };
}

const CELL_CLASS = "border border-border px-1.5 py-0.5 whitespace-nowrap";

function SheetTable({ sheet }: { sheet: SheetGrid }) {
  const [selected, setSelected] = useState<Cell>({ row: 0, column: 0 });
  const onKeyDown = (event: KeyboardEvent) => {
    const move = MOVES[event.key];
    if (!move) return;
    event.preventDefault();
    setSelected((cell) => clamp(move(cell), sheet));
  };
  const value = sheet.rows[selected.row]?.[selected.column] ?? "";
  return (
    <div className="flex min-h-0 flex-1 flex-col gap-2">
      <div className="flex items-center gap-2 text-[12px]">
        <output className="min-w-16 rounded border border-border px-1.5 py-0.5 font-mono" data-testid="cell-address">
          {utils.encode_cell({ r: selected.row, c: selected.column })}
        </output>
        <span className="truncate text-muted-foreground">{value}</span>
      </div>
      {sheet.cutOff && (
        <p className="m-0 text-[12px] text-muted-foreground" role="note">
          {t("viewer.sheet.cutOff", { rows: MAX_SHEET_ROWS, columns: MAX_SHEET_COLUMNS })}
        </p>
      )}
      <div
        className="min-h-0 flex-1 overflow-auto outline-none"
        tabIndex={0}
        role="grid"
        onKeyDown={onKeyDown}
        data-testid="sheet-grid"
      >
        <table className="border-collapse text-[12px]">
          <tbody>
            {sheet.rows.map((row, r) => (
              <tr key={r} role="row">
                {row.map((text, c) => (
                  <td
                    key={c}
                    role="gridcell"
                    aria-selected={selected.row === r && selected.column === c}
                    className={`${CELL_CLASS} ${selected.row === r && selected.column === c ? "outline-2 outline-ring" : ""}`}
                    onClick={() => setSelected({ row: r, column: c })}
                  >
                    {text}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    </div>
  );
}

/** A workbook as a grid of its cells, one tab per sheet. */
export default function XlsxView({ file }: { file: FileRecord }) {
  const parsed = useParsedFile(file, "workbook", parseWorkbook);
  const [index, setIndex] = useState(0);
  if (parsed.isError) {
    return <UnavailableView file={file} title={t("viewer.sheet.failed")} onRetry={() => void parsed.refetch()} />;
  }
  if (!parsed.data) return <CenteredSpinner label={t("viewer.loading")} />;
  const sheets = parsed.data;
  const sheet = sheets[Math.min(index, sheets.length - 1)]!;
  return (
    <div className="flex h-full min-h-[320px] flex-col gap-2" data-testid="workbook-view">
      {sheets.length > 1 && (
        <div role="tablist" aria-label={t("viewer.sheetTabs")} className="flex gap-1 overflow-x-auto">
          {sheets.map((each, position) => (
            <button
              key={position}
              type="button"
              role="tab"
              aria-selected={position === index}
              className={`cursor-pointer rounded-md border-0 px-2 py-1 text-[12px] ${position === index ? "bg-accent font-medium" : "bg-transparent"}`}
              onClick={() => setIndex(position)}
            >
              {each.name}
            </button>
          ))}
        </div>
      )}
      {sheet.rows.length === 0 ? (
        <p className="text-[13px] text-muted-foreground">{t("viewer.spreadsheetEmpty")}</p>
      ) : (
        <SheetTable key={index} sheet={sheet} />
      )}
    </div>
  );
}
