import type { ReactNode } from "react";

/** One row of a settings group: its title and description, and its control on the right. */
export function SettingsRow({
  title,
  description,
  children,
  testId,
}: {
  readonly title: ReactNode;
  readonly description?: ReactNode;
  readonly children?: ReactNode;
  readonly testId?: string;
}) {
  return (
    <div className="flex items-center gap-3 border-b border-border px-4 py-3 last:border-b-0" data-testid={testId}>
      <div className="grid min-w-0 flex-1 gap-0.5">
        <span className="text-[13px] font-medium">{title}</span>
        {description !== undefined && <span className="text-[12px] text-muted-foreground">{description}</span>}
      </div>
      {children}
    </div>
  );
}

export function SettingsGroup({ label, children }: { readonly label?: string; readonly children: ReactNode }) {
  return (
    <section aria-label={label} className="overflow-hidden rounded-xl border border-border">
      {label !== undefined && (
        <h2 className="m-0 border-b border-border px-4 py-2 text-[12px] font-semibold text-muted-foreground">
          {label}
        </h2>
      )}
      {children}
    </section>
  );
}
