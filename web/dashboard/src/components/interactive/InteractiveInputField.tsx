import { OnOffSwitch } from "@lumaro/ui";
import type { InteractiveInput } from "../../lib/interactive/types";
import { FIELD_CLASS } from "./field-class";
import { NumberInputField } from "./NumberInputField";

const MAX_TEXT = 4000;

export interface FieldProps {
  input: InteractiveInput;
  value: number | boolean | string;
  disabled: boolean;
  onChange: (value: number | boolean | string) => void;
  onValidity: (valid: boolean) => void;
}

function Control({ input, value, disabled, onChange, onValidity }: FieldProps) {
  const id = `interactive-${input.id}`;
  switch (input.kind) {
    case "number":
      return (
        <NumberInputField
          input={input}
          value={value as number}
          disabled={disabled}
          onChange={onChange}
          onValidity={onValidity}
        />
      );
    case "select":
      return (
        <select
          id={id}
          className={FIELD_CLASS}
          value={String(value)}
          disabled={disabled}
          onChange={(event) => onChange(Number(event.target.value))}
        >
          {input.options.map((option) => (
            <option key={option.value} value={String(option.value)}>
              {option.label}
            </option>
          ))}
        </select>
      );
    case "toggle":
      return (
        <OnOffSwitch
          checked={value as boolean}
          disabled={disabled}
          aria-labelledby={`${id}-label`}
          onChange={onChange}
        />
      );
    case "text":
      return (
        <input
          id={id}
          className={FIELD_CLASS}
          type="text"
          maxLength={MAX_TEXT}
          value={value as string}
          disabled={disabled}
          onChange={(event) => onChange(event.target.value)}
        />
      );
  }
}

/** One input of an interactive answer with its label. */
export function InteractiveInputField(props: FieldProps) {
  const id = `interactive-${props.input.id}`;
  const inline = props.input.kind === "toggle";
  return (
    <div className={inline ? "flex items-center justify-between gap-3" : "flex flex-col gap-1"}>
      <label
        id={`${id}-label`}
        htmlFor={inline ? undefined : id}
        className="text-[13px] font-medium text-muted-foreground"
      >
        {props.input.label}
      </label>
      <Control {...props} />
    </div>
  );
}
