import { useEffect, useRef, useState } from "react";
import { t } from "@lumaro/localization";
import { errorText } from "@lumaro/core";

export const APPLICATION_MENU_ACTIONS = ["settings", "about", "pause", "new-side-chat", "search"] as const;
export type ApplicationMenuAction = (typeof APPLICATION_MENU_ACTIONS)[number];
export const MENU_UNAVAILABLE_KEY = "desktop.menu.unavailable" as const;

export function isApplicationMenuAction(value: unknown): value is ApplicationMenuAction {
  return typeof value === "string" && (APPLICATION_MENU_ACTIONS as readonly string[]).includes(value);
}

export type MenuSubscribe = (listener: (action: ApplicationMenuAction) => void) => Promise<() => void>;

/**
 * Subscribes to the native menu's actions while mounted and always calls the
 * latest handler. Returns the failure's text when subscribing failed.
 */
export function useApplicationMenu(
  subscribe: MenuSubscribe,
  onAction: (action: ApplicationMenuAction) => void,
): string | null {
  const handler = useRef(onAction);
  handler.current = onAction;
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    let mounted = true;
    let unsubscribe: (() => void) | null = null;
    subscribe((action) => handler.current(action)).then(
      (stop) => {
        if (mounted) unsubscribe = stop;
        else stop();
      },
      (failure: unknown) => {
        if (mounted) setError(failure instanceof Error ? errorText(failure) : t(MENU_UNAVAILABLE_KEY));
      },
    );
    return () => {
      mounted = false;
      unsubscribe?.();
    };
  }, [subscribe]);

  return error;
}
