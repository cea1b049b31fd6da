/** A turning ring; with a label it is announced as a busy status. */
export function Spinner({ label, size = 20 }: { readonly label?: string; readonly size?: number }) {
  return (
    <span
      className="inline-block animate-spin rounded-full border-2 border-border border-t-muted-foreground motion-reduce:[animation-duration:2.4s]"
      role={label === undefined ? undefined : "status"}
      aria-label={label}
      aria-hidden={label === undefined ? true : undefined}
      style={{ width: size, height: size }}
    />
  );
}

/** The spinner in the middle of the space it is given. */
export function CenteredSpinner({ label, testId }: { readonly label?: string; readonly testId?: string }) {
  return (
    <div className="flex h-full min-h-[120px] flex-1 items-center justify-center" aria-busy="true" data-testid={testId}>
      <Spinner label={label} size={24} />
    </div>
  );
}
