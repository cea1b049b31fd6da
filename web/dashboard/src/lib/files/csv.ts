/** Comma-separated values, read character by character. */

export type CsvRows = string[][];

/** At most this many rows below the header are shown. */
export const MAX_CSV_ROWS = 500;

export function parseCsv(text: string): CsvRows {
  const rows: CsvRows = [];
  let row: string[] = [];
  let cell = "";
  let quoted = false;
  const endRow = () => {
    row.push(cell);
    if (!(row.length === 1 && row[0] === "")) rows.push(row);
    row = [];
    cell = "";
  };
  for (let index = 0; index < text.length; index++) {
    const char = text[index]!;
    if (quoted) {
      if (char !== '"') cell += char;
      else if (text[index + 1] === '"') {
        cell += '"';
        index++;
      } else quoted = false;
    } else if (char === '"') quoted = true;
    else if (char === ",") {
      row.push(cell);
      cell = "";
    } else if (char === "\n") endRow();
    else if (char !== "\r") cell += char;
  }
  if (cell !== "" || row.length > 0) endRow();
  return rows;
}

/** A CSV cell that reads as a number (an optional minus, digits, commas and dots, an optional percent sign). */
export function looksNumeric(cell: string): boolean {
  return /^-?[\d.,]+%?$/.test(cell.trim()) && /\d/.test(cell);
}

/**
 * The rows of the start of a CSV text: only the first `limit` characters are
 * read, and the last row, which may be cut, is dropped when the text is longer.
 */
export function parseCsvStart(text: string, limit: number): CsvRows {
  if (text.length <= limit) return parseCsv(text);
  return parseCsv(text.slice(0, limit)).slice(0, -1);
}
