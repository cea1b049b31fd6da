/** A searchable single choice: a search box over a list of options, one of them chosen. */
import { useState, type ReactNode } from "react";

export interface PickerOption {
  readonly value: string;
  readonly label: string;
  readonly detail?: string;
}

export function SearchPicker({
  label,
  searchLabel,
  options,
  value,
  onChoose,
  status,
}: {
  label: string;
  searchLabel: string;
  options: readonly PickerOption[];
  value: string;
  onChoose(value: string): void;
  /** Shown in place of the list, for instance while the options load or when they failed. */
  status?: ReactNode;
}) {
  const [search, setSearch] = useState("");
  const needle = search.trim().toLowerCase();
  const shown = options.filter((option) => `${option.label}\n${option.detail ?? ""}`.toLowerCase().includes(needle));
  return (
    <fieldset className="m-0 grid gap-1.5 border-0 p-0">
      <legend className="mb-1 p-0 text-[13px] font-semibold">{label}</legend>
      <input
        type="search"
        aria-label={searchLabel}
        placeholder={searchLabel}
        value={search}
        onChange={(event) => setSearch(event.target.value)}
        className="w-full rounded-lg border border-border bg-transparent px-2.5 py-1.5 text-[13px]"
      />
      {status ?? (
        <div
          role="radiogroup"
          aria-label={label}
          className="grid max-h-44 overflow-y-auto rounded-lg border border-border"
        >
          {shown.map((option) => (
            <button
              key={option.value}
              type="button"
              role="radio"
              aria-checked={option.value === value}
              onClick={() => onChoose(option.value)}
              className="cursor-pointer border-0 bg-transparent px-2.5 py-1.5 text-left text-inherit aria-checked:bg-accent"
            >
              <span className="block text-[13px]">{option.label}</span>
              {option.detail && <span className="block text-[12px] text-muted-foreground">{option.detail}</span>}
            </button>
          ))}
        </div>
      )}
    </fieldset>
  );
}
