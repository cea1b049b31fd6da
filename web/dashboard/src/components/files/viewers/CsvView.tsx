import { t } from "@lumaro/localization";
import { CenteredSpinner } from "@lumaro/ui";
import { looksNumeric, MAX_CSV_ROWS, parseCsv } from "../../../lib/files/csv";
import type { FileRecord } from "../../../lib/files/file-kinds";
import { UnavailableView } from "../UnavailableView";
import { useFileText } from "./useFileQuery";

const CELL_CLASS = "border-b border-border px-2 py-1 text-left align-top whitespace-pre-wrap";

/** The rows of a table, the first as its header. */
export function CsvTable({ rows, limit }: { rows: readonly (readonly string[])[]; limit: number }) {
  const [header = [], ...body] = rows;
  return (
    <table className="w-full border-collapse text-[12px]">
      <thead>
        <tr>
          {header.map((cell, column) => (
            <th key={column} className={`${CELL_CLASS} font-semibold`}>
              {cell}
            </th>
          ))}
        </tr>
      </thead>
      <tbody>
        {body.slice(0, limit).map((row, index) => (
          <tr key={index}>
            {row.map((cell, column) => (
              <td key={column} className={`${CELL_CLASS} ${looksNumeric(cell) ? "text-right tabular-nums" : ""}`}>
                {cell}
              </td>
            ))}
          </tr>
        ))}
      </tbody>
    </table>
  );
}

/** A CSV file as a table: the header and at most 500 rows below it. */
export function CsvView({ file }: { file: FileRecord }) {
  const text = useFileText(file);
  if (text.isError) return <UnavailableView file={file} title={t("viewer.readFailed")} />;
  if (text.data === undefined) return <CenteredSpinner label={t("viewer.loading")} />;
  const rows = parseCsv(text.data);
  if (rows.length === 0) return <p className="text-[13px] text-muted-foreground">{t("viewer.spreadsheetEmpty")}</p>;
  const count = rows.length - 1;
  return (
    <div className="grid gap-2">
      {count > MAX_CSV_ROWS && (
        <p className="m-0 text-[12px] text-muted-foreground" role="note">
          {t("viewer.csvTruncated", { shown: MAX_CSV_ROWS, count })}
        </p>
      )}
      <div className="overflow-x-auto">
        <CsvTable rows={rows} limit={MAX_CSV_ROWS} />
      </div>
    </div>
  );
}
