import { t } from "@lumaro/localization";
import { chartBars } from "../../lib/interactive/chart-bars";
import type { InteractiveBlock } from "../../lib/interactive/types";

type Chart = Extract<InteractiveBlock, { type: "chart" }>;

/** Bars for the eye, and a hidden table of the same values for assistive technology. */
export function ChartBlock({
  block,
  values,
}: {
  block: Chart;
  values: { label: string; value: number; text: string }[];
}) {
  const bars = chartBars(values.map((entry) => entry.value));
  return (
    <figure className="m-0 flex flex-col gap-2">
      <figcaption className="text-[14px] font-medium">{block.label}</figcaption>
      <ul className="m-0 flex list-none flex-col gap-1.5 p-0" aria-hidden="true">
        {values.map((entry, index) => (
          <li key={index} className="grid grid-cols-[minmax(0,8rem)_1fr_auto] items-center gap-2 text-[13px]">
            <span className="truncate">{entry.label}</span>
            <span className="relative h-3 rounded-sm bg-muted">
              <span
                className="absolute inset-y-0 rounded-sm bg-primary"
                data-testid="chart-bar"
                style={{ left: `${bars[index]!.start * 100}%`, width: `${bars[index]!.width * 100}%` }}
              />
            </span>
            <span className="tabular-nums">{entry.text}</span>
          </li>
        ))}
      </ul>
      <table className="sr-only">
        <caption>{block.label}</caption>
        <thead>
          <tr>
            <td />
            <th scope="col">{t("viewer.interactive.value")}</th>
          </tr>
        </thead>
        <tbody>
          {values.map((entry, index) => (
            <tr key={index}>
              <th scope="row">{entry.label}</th>
              <td>{entry.text}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </figure>
  );
}
