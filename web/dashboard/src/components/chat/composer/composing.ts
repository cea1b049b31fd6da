import type { KeyboardEvent } from "react";

/** Whether an input method is composing the key's text (WebKit reports keyCode 229 for it). */
export function isComposing(event: KeyboardEvent): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}
