/** Revisions come newest first; a revision's number counts up from the oldest. */
export function revisionNumber(total: number, pageOffset: number, index: number): number {
  return total - pageOffset - index;
}

/** The offset of the next page, or nothing when every revision is shown. */
export function nextRevisionOffset(page: {
  readonly offset: number;
  readonly items: readonly unknown[];
  readonly total: number;
}) {
  const shown = page.offset + page.items.length;
  return shown < page.total ? shown : undefined;
}
