/** The frame of a settings page: its header, a list skeleton and grouped rows. */
import type { ReactNode } from "react";

export function PageHeader({ title, description, action }: { title: string; description: string; action?: ReactNode }) {
  return (
    <header className="mb-5 flex items-start justify-between gap-4">
      <div>
        <h1 className="mx-0 my-2 text-[24px] font-semibold">{title}</h1>
        <p className="m-0 max-w-[560px] text-[13px] leading-[1.45] text-muted-foreground">{description}</p>
      </div>
      {action}
    </header>
  );
}

export function SettingsPage({ testId, children }: { testId: string; children: ReactNode }) {
  return (
    <section className="mx-auto w-[min(760px,100%)] px-6 py-2" data-testid={testId}>
      {children}
    </section>
  );
}

/** Grey rows standing in for a list while it loads. */
export function ListSkeleton({ rows, testId }: { rows: number; testId?: string }) {
  return (
    <div className="grid gap-2" aria-busy="true" data-testid={testId}>
      {Array.from({ length: rows }, (_, index) => (
        <span key={index} className="h-12 rounded-xl bg-muted" />
      ))}
    </div>
  );
}

export function RowGroup({
  title,
  aside,
  children,
  testId,
}: {
  title: ReactNode;
  aside?: ReactNode;
  children: ReactNode;
  testId?: string;
}) {
  return (
    <section className="mb-6" data-testid={testId}>
      <div className="mb-2 flex items-center justify-between gap-2">
        <h2 className="m-0 flex items-center gap-2 text-[14px] font-semibold">{title}</h2>
        {aside}
      </div>
      <ul className="m-0 grid list-none divide-y divide-border rounded-xl border border-border p-0">{children}</ul>
    </section>
  );
}
