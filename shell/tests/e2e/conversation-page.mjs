// Scripts run in the app's page through WebDriver for the conversation:
// WebDriver cannot type into or drop onto a GTK 4 view, so these do what the
// user's input would, through the page's own events.

export const COMPOSER = "[data-testid=chat-composer]";
export const COMPOSER_FIELD = `${COMPOSER} textarea`;

// Types the text into the composer (as an input event) and presses Enter.
export const SEND_MESSAGE = `
const field = document.querySelector(arguments[0]);
if (!field || field.disabled) return false;
const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
setter.call(field, arguments[1]);
field.dispatchEvent(new Event("input", { bubbles: true }));
field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", code: "Enter", bubbles: true, cancelable: true }));
return true;
`;

// Drops files of the given names, sizes and types onto the composer.
export const DROP_FILES = `
const target = document.querySelector(arguments[0]);
if (!target) return false;
const files = new DataTransfer();
for (const { name, size, type } of arguments[1]) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < size; i += 4096) bytes[i] = i % 251;
  files.items.add(new File([bytes], name, { type }));
}
target.dispatchEvent(new DragEvent("drop", { bubbles: true, cancelable: true, dataTransfer: files }));
return true;
`;

// Clicks the button whose accessible name (aria-label or text) is the given one.
export const CLICK_BUTTON = `
const [name, scope] = arguments;
const root = scope ? document.querySelector(scope) : document;
const button = [...(root?.querySelectorAll("button") ?? [])].find(
  (candidate) => !candidate.disabled && (candidate.getAttribute("aria-label") ?? candidate.textContent.trim()) === name,
);
if (!button) return false;
button.click();
return true;
`;

// Moves the app to a route, as its own links do.
export const NAVIGATE =
  "window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: arguments[0] })); return true;";

// Sets a field's value as typing would, for the page's React state to follow.
export const FILL = `
const field = document.querySelector(arguments[0]);
if (!field || field.disabled) return false;
const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
Object.getOwnPropertyDescriptor(proto, "value").set.call(field, arguments[1]);
field.dispatchEvent(new Event("input", { bubbles: true }));
return true;
`;

// Clicks the open menu's item with the given text.
export const CLICK_MENU_ITEM = `
const item = [...document.querySelectorAll("[role=menuitem]")].find((candidate) => candidate.textContent.trim() === arguments[0]);
if (!item) return false;
item.click();
return true;
`;

// Keeps the text of every message the thread highlights, however briefly.
export const RECORD_HIGHLIGHTS = `
window.__highlighted = [];
new MutationObserver(() => {
  const shown = document.querySelector("[data-highlighted=true]");
  if (shown && window.__highlighted.at(-1) !== shown.textContent) window.__highlighted.push(shown.textContent);
}).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-highlighted"] });
return true;
`;

// Hands files to the Library's file picker, as the user's choice would.
export const PICK_FILES = `
const input = document.querySelector("[data-testid=library-upload-input]");
const button = [...document.querySelectorAll("button")].find((each) => each.textContent.trim() === "Upload");
if (!input || !button || button.disabled) return false;
const files = new DataTransfer();
for (const { name, type, base64 } of arguments[0]) {
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  files.items.add(new File([bytes], name, { type }));
}
input.files = files.files;
input.dispatchEvent(new Event("change", { bubbles: true }));
return true;
`;
