/** A row of tabs under a page's header. */
export function TabStrip<T extends string>({
  label,
  tabs,
  shown,
  title,
  onChoose,
}: {
  label: string;
  tabs: readonly T[];
  shown: T;
  title(tab: T): string;
  onChoose(tab: T): void;
}) {
  return (
    <div role="tablist" aria-label={label} className="mb-4 flex gap-1 border-b border-border">
      {tabs.map((name) => (
        <button
          key={name}
          type="button"
          role="tab"
          aria-selected={shown === name}
          className={`cursor-pointer border-0 border-b-2 bg-transparent px-3 py-2 text-[13px] ${
            shown === name ? "border-primary font-semibold" : "border-transparent"
          }`}
          onClick={() => onChoose(name)}
        >
          {title(name)}
        </button>
      ))}
    </div>
  );
}
