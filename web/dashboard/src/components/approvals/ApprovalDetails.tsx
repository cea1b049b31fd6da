import { useState } from "react";
import { t } from "@lumaro/localization";
import type { ArgumentRow } from "../../lib/approvals/arguments";

const COLLAPSED_ROWS = 4;
/** Values longer than this are taken to overflow four lines when clamped. */
const CLAMPED_CHARACTERS = 240;

const clamped = (row: ArgumentRow) => row.value.split("\n").length > 4 || row.value.length > CLAMPED_CHARACTERS;

const TOGGLE_CLASS =
  "cursor-pointer border-0 bg-transparent p-0 text-[12px] font-medium text-muted-foreground underline-offset-2 hover:underline";

/** An approval's argument rows: four at most, each clamped to four lines, until shown in full. */
export function ApprovalDetails({ rows }: { readonly rows: readonly ArgumentRow[] }) {
  const [expanded, setExpanded] = useState(false);
  if (rows.length === 0) return null;
  const hidden = Math.max(0, rows.length - COLLAPSED_ROWS);
  const shown = expanded ? rows : rows.slice(0, COLLAPSED_ROWS);
  const toggle = expanded
    ? t("tool.approval.showLess")
    : hidden > 0
      ? t("tool.approval.showMore", { count: hidden })
      : shown.some(clamped)
        ? t("tool.approval.showAll")
        : null;
  return (
    <div className="flex flex-col gap-1.5">
      <dl className="m-0 grid grid-cols-[minmax(5rem,auto)_1fr] gap-x-3 gap-y-1 text-[13px]">
        {shown.map((row, index) => (
          <div key={index} className="contents">
            <dt className="text-muted-foreground">{row.label}</dt>
            <dd className={`m-0 break-words whitespace-pre-wrap ${expanded ? "" : "line-clamp-4"}`}>{row.value}</dd>
          </div>
        ))}
      </dl>
      {toggle !== null && (
        <button type="button" className={`${TOGGLE_CLASS} self-start`} onClick={() => setExpanded(!expanded)}>
          {toggle}
        </button>
      )}
    </div>
  );
}
