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
