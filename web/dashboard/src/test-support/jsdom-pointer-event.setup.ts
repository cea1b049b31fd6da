// jsdom has no PointerEvent; Base UI's switch dispatches one to its hidden checkbox on a click.
if (typeof window !== "undefined" && !("PointerEvent" in window)) {
  Object.assign(window, { PointerEvent: class PointerEvent extends MouseEvent {} });
}
