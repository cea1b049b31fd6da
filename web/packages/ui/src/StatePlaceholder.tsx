import type { ReactNode } from "react";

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
export function StatePlaceholder({ title, detail, actionLabel, onAction, testId, alert = false }: StatePlaceholderProps) {
  return (
    <section className="ui-state" role={alert ? "alert" : undefined} data-testid={testId}>
      <h2 className="ui-state__title">{title}</h2>
      {detail !== undefined && <p className="ui-state__detail">{detail}</p>}
      {actionLabel !== undefined && onAction && (
        <button type="button" className="ui-button" onClick={onAction}>
          {actionLabel}
        </button>
      )}
    </section>
  );
}
