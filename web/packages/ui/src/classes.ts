/** Class lists shared by the screens, so that a button looks the same everywhere. */

const focusRing = "focus-visible:outline-2 focus-visible:outline-ring focus-visible:outline-offset-2";

/** The primary button of a dialog or a placeholder. */
export const BUTTON_CLASS =
  "cursor-pointer rounded-lg border border-transparent bg-primary px-3.5 py-1.5 text-[13px] font-medium text-primary-foreground disabled:cursor-default disabled:opacity-50 " +
  focusRing;

/** The secondary button next to a primary one. */
export const SECONDARY_BUTTON_CLASS =
  "cursor-pointer rounded-lg border border-border bg-secondary px-3.5 py-1.5 text-[13px] font-medium text-secondary-foreground disabled:cursor-default disabled:opacity-50 " +
  focusRing;

/** A square button that shows only an icon. */
export const ICON_BUTTON_CLASS =
  "inline-grid size-8 flex-none cursor-pointer place-items-center rounded-lg border-0 bg-transparent p-0 text-inherit enabled:hover:bg-accent enabled:hover:text-accent-foreground disabled:cursor-default disabled:opacity-40 focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-sidebar-ring";

/** A floating list: a menu's popup, or a picker above a field. */
export const POPUP_CLASS =
  "rounded-xl border border-border bg-popover p-1 text-popover-foreground shadow-[0_12px_32px_rgb(0_0_0/0.16)]";

/** One entry of a menu, highlighted under the pointer or the keys. */
export const MENU_ITEM_CLASS =
  "flex cursor-default items-center gap-2 rounded-lg px-2.5 py-[7px] text-[13px] outline-none data-highlighted:bg-accent data-highlighted:text-accent-foreground";
