import type { ReactNode } from "react";

/** One line above the composer: a bold title, its detail, and an optional action at the end. */
export function Banner({
  title,
  detail,
  action,
  testId,
}: {
  readonly title: string;
  readonly detail: string;
  readonly action?: ReactNode;
  readonly testId: string;
}) {
  return (
    <div
      role="status"
      className="flex items-center gap-3 rounded-xl border border-border bg-muted px-3.5 py-2 text-[13px]"
      data-testid={testId}
    >
      <p className="m-0 min-w-0 flex-1">
        <span className="font-medium">{title}</span> <span className="text-muted-foreground">{detail}</span>
      </p>
      {action}
    </div>
  );
}
