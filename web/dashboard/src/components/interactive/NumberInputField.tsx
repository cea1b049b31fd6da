import { useLocale } from "@lumaro/localization";
import { useState } from "react";
import { readNumberText } from "../../lib/interactive/number-text";
import type { InteractiveInput } from "../../lib/interactive/types";
import { FIELD_CLASS } from "./field-class";

type NumberInput = Extract<InteractiveInput, { kind: "number" }>;

/**
 * A number typed as text: accepted text changes the value at once, refused
 * text stays in the field marked invalid with a hint, and leaving a valid
 * field shows the value's own text again.
 */
export function NumberInputField({
  input,
  value,
  disabled,
  onChange,
  onValidity,
}: {
  input: NumberInput;
  value: number;
  disabled: boolean;
  onChange: (value: number) => void;
  onValidity: (valid: boolean) => void;
}) {
  const locale = useLocale();
  const [text, setText] = useState<string | null>(null);
  const reading = text === null ? null : readNumberText(text, input, locale);
  const hintId = `interactive-${input.id}-hint`;
  return (
    <>
      <input
        id={`interactive-${input.id}`}
        className={FIELD_CLASS}
        type="text"
        inputMode="decimal"
        value={text ?? String(value)}
        disabled={disabled}
        aria-invalid={reading?.ok === false}
        aria-describedby={reading?.ok === false ? hintId : undefined}
        onChange={(event) => {
          const next = readNumberText(event.target.value, input, locale);
          setText(event.target.value);
          if (next.ok) onChange(next.value);
          onValidity(next.ok);
        }}
        onBlur={() => {
          if (reading?.ok) setText(null);
        }}
      />
      {reading?.ok === false && (
        <span id={hintId} className="text-[12px] text-destructive">
          {reading.message}
        </span>
      )}
    </>
  );
}
