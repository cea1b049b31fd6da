/** Class lists of the whole-window screens before the workspace (appearance gate, start and account gates). */

/** The invisible strip along the top by which the window is dragged. */
export const TITLEBAR_CLASS = "fixed inset-x-0 top-0 h-[52px]";

/** The start screen and the appearance gate: the wordmark in the middle with one line of note under it. */
export const START_SCREEN_CLASS =
  "flex h-full flex-col items-center justify-center gap-3 bg-background text-foreground select-none";
export const START_NOTE_CLASS = "m-0 max-w-[28rem] text-center text-[14px]";

/** The product name, large, in the middle of the window. */
export const WORDMARK_CLASS = "m-0 text-[44px] font-semibold tracking-[-0.02em]";

/** What stands in the way on a gate: a title, a text and an action, centred. */
export const GATE_MESSAGE_CLASS = "mt-4 grid max-w-[380px] justify-items-center gap-2 text-center";
export const GATE_MESSAGE_TITLE_CLASS = "m-0 text-[17px]";
export const GATE_MESSAGE_TEXT_CLASS = "mx-0 mt-0 mb-1.5 text-[13px] leading-[1.45] text-muted-foreground";
