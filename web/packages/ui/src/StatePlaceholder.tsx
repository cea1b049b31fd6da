import type { ReactNode } from "react";
import { BUTTON_CLASS } from "./classes";

export interface StatePlaceholderProps {
  readonly title: string;
  readonly detail?: ReactNode;
  readonly actionLabel?: string;
  onAction?(): void;
  readonly testId?: string;
  /** An error placeholder is announced as an alert. */
  readonly alert?: boolean;
}

/** A screen-sized message: a title, a detail and at most one action (such as "Try again"). */
export function StatePlaceholder({
  title,
  detail,
  actionLabel,
  onAction,
  testId,
  alert = false,
}: StatePlaceholderProps) {
  return (
    <section
      className="mx-auto my-12 grid max-w-[380px] justify-items-center gap-2 px-6 text-center"
      role={alert ? "alert" : undefined}
      data-testid={testId}
    >
      <h2 className="m-0 text-[17px] font-semibold">{title}</h2>
      {detail !== undefined && (
        <p className="mx-0 mt-0 mb-2 text-[13px] leading-[1.45] text-muted-foreground">{detail}</p>
      )}
      {actionLabel !== undefined && onAction && (
        <button type="button" className={BUTTON_CLASS} onClick={onAction}>
          {actionLabel}
        </button>
      )}
    </section>
  );
}
