import { t } from "@lumaro/localization";
import { OnOffSwitch } from "@lumaro/ui";
import type { ReactNode } from "react";
import { evaluate, InteractiveCalculationError } from "../../lib/interactive/evaluate";
import { format } from "../../lib/interactive/format-number";
import type { Expression, InteractiveBlock, InteractiveValues, NumberFormat } from "../../lib/interactive/types";
import { ChartBlock } from "./ChartBlock";

export interface BlockContext {
  readonly values: InteractiveValues;
  readonly locale: string;
  readonly disabled: boolean;
  readonly onToggle: (input: string, checked: boolean) => void;
}

/** An expression's value as text; throws when it cannot be computed or written. */
function figure(expression: Expression, numberFormat: NumberFormat | undefined, context: BlockContext): string {
  return format(evaluate(expression, context.values), numberFormat, context.locale);
}

function cell(value: string | Expression, numberFormat: NumberFormat | undefined, context: BlockContext): string {
  return typeof value === "string" ? value : figure(value, numberFormat, context);
}

const LABEL_CLASS = "text-[13px] text-muted-foreground";

/** A block's content, computed now so that a failing calculation is caught by the caller. */
function content(block: InteractiveBlock, context: BlockContext): ReactNode {
  switch (block.type) {
    case "text":
      return <p className="m-0 text-[14px] whitespace-pre-line">{block.text}</p>;
    case "metrics":
      return (
        <dl className="m-0 grid grid-cols-[repeat(auto-fill,minmax(10rem,1fr))] gap-3">
          {block.items.map((item, index) => (
            <div key={index} className="flex flex-col-reverse gap-0.5">
              <dt className={LABEL_CLASS}>{item.label}</dt>
              <dd className="m-0 text-[20px] font-semibold tabular-nums">{figure(item.value, item.format, context)}</dd>
            </div>
          ))}
        </dl>
      );
    case "chart": {
      const values = block.items.map((item) => {
        const value = evaluate(item.value, context.values);
        return { label: item.label, value, text: format(value, block.format, context.locale) };
      });
      return <ChartBlock block={block} values={values} />;
    }
    case "table":
      return (
        <table className="w-full border-collapse text-[13px]">
          <thead>
            <tr>
              {block.columns.map((column, index) => (
                <th key={index} scope="col" className="border-b border-border px-2 py-1 text-left font-medium">
                  {column}
                </th>
              ))}
            </tr>
          </thead>
          <tbody>
            {block.rows.map((row, rowIndex) => (
              <tr key={rowIndex}>
                {row.map((value, index) => (
                  <td key={index} className="border-b border-border px-2 py-1">
                    {cell(value, undefined, context)}
                  </td>
                ))}
              </tr>
            ))}
          </tbody>
        </table>
      );
    case "comparison":
      return (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(12rem,1fr))] gap-3">
          {block.items.map((item, index) => (
            <article key={index} className="flex flex-col gap-1 rounded-lg border border-border p-3">
              <h4 className="m-0 text-[14px] font-semibold">{item.title}</h4>
              {item.description !== undefined && <p className={`m-0 ${LABEL_CLASS}`}>{item.description}</p>}
              <dl className="m-0 flex flex-col gap-1">
                {item.facts.map((fact, factIndex) => (
                  <div key={factIndex} className="flex justify-between gap-2 text-[13px]">
                    <dt className={LABEL_CLASS}>{fact.label}</dt>
                    <dd className="m-0 tabular-nums">{cell(fact.value, fact.format, context)}</dd>
                  </div>
                ))}
              </dl>
            </article>
          ))}
        </div>
      );
    case "checklist":
      return (
        <ul className="m-0 flex list-none flex-col gap-2 p-0">
          {block.items.map((item, index) => {
            const labelId = `interactive-check-${item.input}-${index}`;
            return (
              <li key={index} className="flex items-center gap-3 text-[14px]">
                <OnOffSwitch
                  checked={context.values[item.input] === true}
                  disabled={context.disabled}
                  aria-labelledby={labelId}
                  onChange={(checked) => context.onToggle(item.input, checked)}
                />
                <span id={labelId}>{item.label}</span>
              </li>
            );
          })}
        </ul>
      );
  }
}

/** One block; a calculation that fails shows its notice in the block's place alone. */
export function InteractiveBlockView({ block, context }: { block: InteractiveBlock; context: BlockContext }) {
  let body: ReactNode;
  try {
    body = content(block, context);
  } catch (error) {
    if (!(error instanceof InteractiveCalculationError)) throw error;
    body = (
      <p className="m-0 text-[13px] text-muted-foreground" role="note" data-testid="interactive-calculation-failed">
        {t("viewer.interactive.calculationFailed")}
      </p>
    );
  }
  return <section data-block={block.type}>{body}</section>;
}
