/** Local-storage key of the agent creator's draft. */
export const DRAFT_KEY = "orvanel.creator.draft";

/** Forgets the creator's draft; storage that cannot be written is ignored. */
export function clearDraft(storage: () => Pick<Storage, "removeItem"> = () => window.localStorage): void {
  try {
    storage().removeItem(DRAFT_KEY);
  } catch {
    // A draft that cannot be removed reads as whatever it holds; nothing else depends on it.
  }
}
