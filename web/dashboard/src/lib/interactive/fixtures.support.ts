/** A small valid interactive document with every kind of input and block, for tests. */
export function loanDocument(): Record<string, unknown> {
  return {
    version: 1,
    title: "Loan calculator",
    description: "What a loan costs each month.",
    fallback: "The monthly payment is the amount divided by the months.",
    inputs: [
      { kind: "number", id: "amount", label: "Amount", value: 1200, min: 0, max: 100000, step: 100 },
      {
        kind: "select",
        id: "months",
        label: "Months",
        value: 12,
        options: [
          { label: "One year", value: 12 },
          { label: "Two years", value: 24 },
        ],
      },
      { kind: "toggle", id: "insured", label: "Insured", value: false },
      { kind: "text", id: "note", label: "Note", value: "" },
    ],
    blocks: [
      { type: "text", text: "Line one\nLine two" },
      {
        type: "metrics",
        items: [
          {
            label: "Monthly",
            value: { op: "divide", args: [{ input: "amount" }, { input: "months" }] },
            format: { style: "currency", currency: "USD", maximumFractionDigits: 2 },
          },
        ],
      },
      {
        type: "chart",
        label: "Balance",
        items: [
          { label: "Start", value: { input: "amount" } },
          { label: "End", value: 0 },
        ],
      },
      { type: "table", columns: ["Month", "Payment"], rows: [["First", { op: "round", args: [{ input: "amount" }] }]] },
      {
        type: "comparison",
        items: [
          {
            title: "Short",
            facts: [
              { label: "Months", value: 12 },
              { label: "Kind", value: "" },
            ],
          },
        ],
      },
      { type: "checklist", items: [{ input: "insured", label: "Insurance arranged" }] },
    ],
  };
}
