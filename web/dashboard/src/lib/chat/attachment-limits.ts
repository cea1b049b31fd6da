/** How many files, and how large, a message may carry. */

export const MAX_ATTACHMENTS = 4;
export const MAX_ATTACHMENT_BYTES = 10 * 1024 * 1024;

export type AttachmentRefusal = "tooLarge" | "tooMany";

export interface Admission<T> {
  readonly admitted: T[];
  /** Each kind of refusal once, in the order it first happened. */
  readonly refusals: AttachmentRefusal[];
}

/**
 * Checks the offered files in turn against the draft that already holds
 * `attached` files: a file over the size limit is dropped, and so is every
 * file beyond the message's capacity.
 */
export function admitFiles<T extends { readonly size: number }>(attached: number, offered: readonly T[]): Admission<T> {
  const admitted: T[] = [];
  const refusals = new Set<AttachmentRefusal>();
  for (const file of offered) {
    if (file.size > MAX_ATTACHMENT_BYTES) refusals.add("tooLarge");
    else if (attached + admitted.length >= MAX_ATTACHMENTS) refusals.add("tooMany");
    else admitted.push(file);
  }
  return { admitted, refusals: [...refusals] };
}
