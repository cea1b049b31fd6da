/** The declarative document of an interactive answer, as it stands once validated. */

export const INTERACTIVE_MEDIA_TYPE = "application/vnd.orvanel.ui+json";
export const MAX_INTERACTIVE_BYTES = 131_072;

export const OPERATIONS = ["add", "subtract", "multiply", "divide", "min", "max", "power", "round"] as const;
export type Operation = (typeof OPERATIONS)[number];

export type Expression =
  number | { readonly input: string } | { readonly op: Operation; readonly args: readonly Expression[] };

export interface NumberFormat {
  readonly style: "number" | "currency" | "percent";
  readonly currency?: string;
  readonly maximumFractionDigits?: number;
}

export type InteractiveInput =
  | {
      readonly kind: "number";
      readonly id: string;
      readonly label: string;
      readonly value: number;
      readonly min?: number;
      readonly max?: number;
      readonly step?: number;
    }
  | {
      readonly kind: "select";
      readonly id: string;
      readonly label: string;
      readonly value: number;
      readonly options: readonly { readonly label: string; readonly value: number }[];
    }
  | { readonly kind: "toggle"; readonly id: string; readonly label: string; readonly value: boolean }
  | { readonly kind: "text"; readonly id: string; readonly label: string; readonly value: string };

export interface LabelledValue {
  readonly label: string;
  readonly value: Expression;
  readonly format?: NumberFormat;
}

export interface ComparisonFact {
  readonly label: string;
  readonly value: string | Expression;
  readonly format?: NumberFormat;
}

export type InteractiveBlock =
  | { readonly type: "text"; readonly text: string }
  | { readonly type: "metrics"; readonly items: readonly LabelledValue[] }
  | {
      readonly type: "chart";
      readonly label: string;
      readonly items: readonly { readonly label: string; readonly value: Expression }[];
      readonly format?: NumberFormat;
    }
  | {
      readonly type: "table";
      readonly columns: readonly string[];
      readonly rows: readonly (readonly (string | Expression)[])[];
    }
  | {
      readonly type: "comparison";
      readonly items: readonly {
        readonly title: string;
        readonly description?: string;
        readonly facts: readonly ComparisonFact[];
      }[];
    }
  | { readonly type: "checklist"; readonly items: readonly { readonly input: string; readonly label: string }[] };

export interface InteractiveSpec {
  readonly version: 1;
  readonly title: string;
  readonly description?: string;
  readonly fallback: string;
  readonly inputs: readonly InteractiveInput[];
  readonly blocks: readonly InteractiveBlock[];
}

/** Every input's current value by its id. */
export type InteractiveValues = Readonly<Record<string, number | boolean | string>>;
