import { useLocale } from "@lumaro/localization";
import { useEffect, useRef, useState } from "react";
import type { InteractiveSpec, InteractiveValues } from "../../lib/interactive/types";
import { InteractiveBlockView, type BlockContext } from "./InteractiveBlockView";
import { InteractiveInputField } from "./InteractiveInputField";

export interface InteractiveContentProps {
  spec: InteractiveSpec;
  values: InteractiveValues;
  onChange: (values: InteractiveValues) => void;
  disabled: boolean;
  /** Told whether every field holds acceptable text, whenever that changes. */
  onValidityChange?: (valid: boolean) => void;
}

/** The inputs that checklists own are shown in their checklist, not among the inputs. */
function checklistInputs(spec: InteractiveSpec): Set<string> {
  return new Set(
    spec.blocks.flatMap((block) => (block.type === "checklist" ? block.items.map((item) => item.input) : [])),
  );
}

/** The inputs and blocks of an interactive answer, computed from the values given. */
export function InteractiveContent({ spec, values, onChange, disabled, onValidityChange }: InteractiveContentProps) {
  const locale = useLocale();
  const [invalid, setInvalid] = useState<ReadonlySet<string>>(new Set());
  const reported = useRef<boolean | null>(null);
  const hidden = checklistInputs(spec);
  const change = (id: string, value: number | boolean | string) => onChange({ ...values, [id]: value });
  const validity = (id: string, valid: boolean) =>
    setInvalid((current) => {
      const unchanged = valid ? !current.has(id) : current.has(id);
      if (unchanged) return current;
      const next = new Set(current);
      if (valid) next.delete(id);
      else next.add(id);
      return next;
    });

  useEffect(() => {
    const valid = invalid.size === 0;
    if (reported.current === valid) return;
    reported.current = valid;
    onValidityChange?.(valid);
  }, [invalid, onValidityChange]);

  const context: BlockContext = { values, locale, disabled, onToggle: change };
  const shown = spec.inputs.filter((input) => !hidden.has(input.id));
  return (
    <div className="flex flex-col gap-4" data-testid="interactive-content">
      {shown.length > 0 && (
        <div className="grid grid-cols-[repeat(auto-fill,minmax(12rem,1fr))] gap-3">
          {shown.map((input) => (
            <InteractiveInputField
              key={input.id}
              input={input}
              value={values[input.id] ?? input.value}
              disabled={disabled}
              onChange={(value) => change(input.id, value)}
              onValidity={(valid) => validity(input.id, valid)}
            />
          ))}
        </div>
      )}
      {spec.blocks.map((block, index) => (
        <InteractiveBlockView key={index} block={block} context={context} />
      ))}
    </div>
  );
}
