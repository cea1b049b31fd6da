/**
 * The agent creator's draft: the answers typed so far, kept on this device
 * from the first keystroke until the agent has greeted its user.
 */

/** Local-storage key of the agent creator's draft. */
export const DRAFT_KEY = "orvanel.creator.draft";

export type DraftPersonality =
  { readonly kind: "vibe"; readonly vibe: string } | { readonly kind: "custom"; readonly text: string };

export type DraftBrief =
  { readonly kind: "weekdays"; readonly time: string } | { readonly kind: "none" } | { readonly kind: "scheduled" };

export interface AgentDraft {
  readonly name: string;
  readonly personality?: DraftPersonality;
  readonly focus?: string;
  readonly you: { readonly name: string; readonly notes: string };
  readonly created: boolean;
  readonly brief?: DraftBrief;
}

export const EMPTY_DRAFT: AgentDraft = Object.freeze({ name: "", you: { name: "", notes: "" }, created: false });

type DraftStorage = () => Pick<Storage, "getItem" | "setItem" | "removeItem">;
const localStorageOf: DraftStorage = () => window.localStorage;

const isObject = (value: unknown): value is Record<string, unknown> =>
  typeof value === "object" && value !== null && !Array.isArray(value);
const TIME = /^([01]\d|2[0-3]):[0-5]\d$/;

function personalityOf(value: unknown): DraftPersonality | undefined | null {
  if (value === undefined) return undefined;
  if (!isObject(value)) return null;
  if (value.kind === "vibe" && typeof value.vibe === "string") return { kind: "vibe", vibe: value.vibe };
  if (value.kind === "custom" && typeof value.text === "string") return { kind: "custom", text: value.text };
  return null;
}

function briefOf(value: unknown): DraftBrief | undefined | null {
  if (value === undefined) return undefined;
  if (!isObject(value)) return null;
  if (value.kind === "weekdays")
    return typeof value.time === "string" && TIME.test(value.time) ? { kind: "weekdays", time: value.time } : null;
  if (value.kind === "none" || value.kind === "scheduled") return { kind: value.kind };
  return null;
}

/** Reads a stored draft; anything that does not parse or has members of the wrong type is the empty draft. */
export function parseDraft(text: string | null): AgentDraft {
  if (text === null) return EMPTY_DRAFT;
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return EMPTY_DRAFT;
  }
  if (!isObject(value) || typeof value.name !== "string" || typeof value.created !== "boolean") return EMPTY_DRAFT;
  const you = value.you;
  if (!isObject(you) || typeof you.name !== "string" || typeof you.notes !== "string") return EMPTY_DRAFT;
  if (value.focus !== undefined && typeof value.focus !== "string") return EMPTY_DRAFT;
  const personality = personalityOf(value.personality);
  const brief = briefOf(value.brief);
  if (personality === null || brief === null) return EMPTY_DRAFT;
  return {
    name: value.name,
    ...(personality && { personality }),
    ...(typeof value.focus === "string" && { focus: value.focus }),
    you: { name: you.name, notes: you.notes },
    created: value.created,
    ...(brief && { brief }),
  };
}

/** The draft kept on this device; storage that cannot be read or written is ignored. */
export function createDraftStore(storage: DraftStorage = localStorageOf) {
  return {
    load(): AgentDraft {
      try {
        return parseDraft(storage().getItem(DRAFT_KEY));
      } catch {
        return EMPTY_DRAFT;
      }
    },
    save(draft: AgentDraft): void {
      try {
        storage().setItem(DRAFT_KEY, JSON.stringify(draft));
      } catch {
        // The draft only spares retyping; a device that cannot keep it still finishes the creator.
      }
    },
  };
}

export type DraftStore = ReturnType<typeof createDraftStore>;

/** Forgets the creator's draft; storage that cannot be written is ignored. */
export function clearDraft(storage: () => Pick<Storage, "removeItem"> = () => window.localStorage): void {
  try {
    storage().removeItem(DRAFT_KEY);
  } catch {
    // A draft that cannot be removed reads as whatever it holds; nothing else depends on it.
  }
}

export const NAME_SUGGESTIONS = [
  "Pip",
  "Juno",
  "Milo",
  "Wren",
  "Otto",
  "Nova",
  "Pico",
  "Sage",
  "Bo",
  "Iris",
  "Kit",
  "Luma",
  "Remy",
  "Tao",
  "Fig",
  "Mabel",
  "Ziggy",
  "Odie",
  "Poppy",
  "Rio",
  "Nell",
  "Basil",
  "Echo",
  "Hugo",
] as const;

/** The three names offered for a seed. */
export function suggestNames(seed: number): string[] {
  const size = NAME_SUGGESTIONS.length;
  return [0, 1, 2].map((offset) => NAME_SUGGESTIONS[(((seed * 3 + offset) % size) + size) % size]!);
}
