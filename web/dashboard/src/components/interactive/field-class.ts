export const FIELD_CLASS =
  "h-8 w-full rounded-md border border-border bg-background px-2 text-[14px] text-foreground aria-invalid:border-destructive disabled:opacity-60";
