// The app's main window on the virtual X display, found and handled the way
// a window manager would, since the tests run without one.
import { execFileSync } from "node:child_process";
import { join } from "node:path";

/** The main window's X id ("0x…"), or null while it is not mapped. */
export function lumaroWindow(env) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { env, encoding: "utf8" });
  return tree.match(/^\s*(0x[0-9a-f]+) "Lumaro":/m)?.[1] ?? null;
}

/** Gives a window the keyboard focus, so that its page counts as attended. */
export function focusWindow(env, window) {
  execFileSync("python3", [join(import.meta.dirname, "x_stack.py"), "focus", window], { env });
}

/** A real click at a point of the screen, as the user's mouse gives it. */
export function clickAt(env, x, y) {
  execFileSync("python3", [join(import.meta.dirname, "x_input.py"), "click", String(x), String(y)], { env });
}

/** A real key press (a keysym name, such as "Escape") to the window with the keyboard focus. */
export function pressKey(env, name) {
  execFileSync("python3", [join(import.meta.dirname, "x_input.py"), "key", name], { env });
}
