/** The search box above the app and skill lists. */
export const SEARCH_LIMIT = 200;

export function SearchField({
  label,
  value,
  onChange,
}: {
  label: string;
  value: string;
  onChange(text: string): void;
}) {
  return (
    <input
      type="search"
      aria-label={label}
      placeholder={label}
      value={value}
      maxLength={SEARCH_LIMIT}
      onChange={(event) => onChange(event.target.value)}
      className="mb-4 w-full rounded-lg border border-border bg-transparent px-3 py-1.5 text-[13px]"
    />
  );
}
