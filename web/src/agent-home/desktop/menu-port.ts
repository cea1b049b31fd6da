import { listen } from "../native";
import { isApplicationMenuAction, type MenuSubscribe } from "./application-menu";

/** The native menu's actions; events naming anything else are dropped. */
export const subscribeMenu: MenuSubscribe = (listener) =>
  listen<{ action?: unknown }>("lumaro-menu-action", (event) => {
    const action = event.payload?.action;
    if (isApplicationMenuAction(action)) listener(action);
  });
