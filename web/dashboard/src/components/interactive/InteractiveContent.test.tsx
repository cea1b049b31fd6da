import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { useState } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { loanDocument } from "../../lib/interactive/fixtures.support";
import { parseInteractiveSpec } from "../../lib/interactive/parse-spec";
import type { InteractiveValues } from "../../lib/interactive/types";
import { initialValues } from "../../lib/interactive/values";
import { InteractiveContent } from "./InteractiveContent";

afterEach(cleanup);

// jsdom has no PointerEvent, which the switch dispatches to its hidden checkbox.
if (!("PointerEvent" in window)) Object.assign(window, { PointerEvent: class PointerEvent extends MouseEvent {} });

function mount(document: Record<string, unknown> = loanDocument()) {
  const spec = parseInteractiveSpec(document);
  const validity = vi.fn();
  const changes: InteractiveValues[] = [];
  function Harness() {
    const [values, setValues] = useState(initialValues(spec));
    return (
      <InteractiveContent
        spec={spec}
        values={values}
        disabled={false}
        onValidityChange={validity}
        onChange={(next) => {
          changes.push(next);
          setValues(next);
        }}
      />
    );
  }
  render(<Harness />);
  return { validity, changes };
}

const monthly = () => within(screen.getByText("Monthly").parentElement!).getByRole("definition").textContent;

describe("InteractiveContent", () => {
  it("recomputes the blocks as an input changes", () => {
    mount();
    expect(monthly()).toBe("$100.00");
    fireEvent.change(screen.getByLabelText("Amount"), { target: { value: "2400" } });
    expect(monthly()).toBe("$200.00");
    fireEvent.change(screen.getByLabelText("Months"), { target: { value: "24" } });
    expect(monthly()).toBe("$100.00");
  });

  it("keeps refused text in the field, marks it and leaves the value alone", () => {
    const { validity, changes } = mount();
    expect(validity).toHaveBeenLastCalledWith(true);
    const amount = screen.getByLabelText("Amount");
    fireEvent.change(amount, { target: { value: "1e13" } });
    expect(amount).toHaveProperty("value", "1e13");
    expect(amount.getAttribute("aria-invalid")).toBe("true");
    expect(screen.getByText("Enter a number from 0 to 100,000.")).toBeTruthy();
    expect(changes).toEqual([]);
    expect(validity).toHaveBeenLastCalledWith(false);
    fireEvent.change(amount, { target: { value: "600" } });
    expect(validity).toHaveBeenLastCalledWith(true);
    expect(monthly()).toBe("$50.00");
  });

  it("shows the value's own text again when a valid field is left", () => {
    mount();
    const amount = screen.getByLabelText("Amount");
    fireEvent.change(amount, { target: { value: " 0600 " } });
    fireEvent.blur(amount);
    expect(amount).toHaveProperty("value", "600");
  });

  it("shows the calculation notice for a failing block only", () => {
    const document = loanDocument();
    (document.inputs as Record<string, unknown>[])[0]!.value = 0;
    (document.blocks as unknown[]).push({
      type: "metrics",
      items: [{ label: "Ratio", value: { op: "divide", args: [12, { input: "amount" }] } }],
    });
    mount(document);
    expect(screen.getAllByTestId("interactive-calculation-failed")).toHaveLength(1);
    expect(monthly()).toBe("$0.00");
  });

  it("puts a checklist's toggle in its checklist, not among the inputs", () => {
    const { changes } = mount();
    expect(screen.queryByText("Insured")).toBeNull();
    fireEvent.click(screen.getByRole("switch", { name: "Insurance arranged" }));
    expect(changes.at(-1)).toMatchObject({ insured: true });
  });

  it("draws negative bars left of the centre line", () => {
    const document = loanDocument();
    (document.blocks as unknown[])[2] = {
      type: "chart",
      label: "Change",
      items: [
        { label: "Down", value: -5 },
        { label: "Up", value: 10 },
      ],
    };
    mount(document);
    const bars = screen.getAllByTestId("chart-bar").map((bar) => [bar.style.left, bar.style.width]);
    expect(bars).toEqual([
      ["25%", "25%"],
      ["50%", "50%"],
    ]);
    expect(screen.getByRole("columnheader", { name: "Value" })).toBeTruthy();
  });
});
