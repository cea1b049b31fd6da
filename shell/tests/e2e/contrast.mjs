import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { waitFor } from "./harness.mjs";
import { exists } from "./sign-in.mjs";

/** Switches the app's appearance ("light" or "dark"), which takes a reload. */
export async function setAppearance(driver, preference) {
  await driver.execute("localStorage.setItem('orvanel.appearance', arguments[0])", preference);
  await driver.refresh();
  await waitFor(() => exists(driver, `[data-appearance="${preference}"]`), `the ${preference} appearance`);
}

// Run in the page by WebDriver: measures the WCAG contrast of the workspace's
// main text and controls against what is painted behind them, and reports
// every element under the AA minimum (4.5:1 for text, 3:1 for large text and
// for the icons of icon-only controls).
export const CONTRAST_REPORT = `
const parse = (value) => {
  const m = value.match(/rgba?\\(([^)]+)\\)/);
  if (!m) return null;
  const [r, g, b, a = 1] = m[1].split(/[ ,/]+/).filter(Boolean).map(Number);
  return { r, g, b, a };
};
const over = (top, under) => ({
  r: top.r * top.a + under.r * (1 - top.a),
  g: top.g * top.a + under.g * (1 - top.a),
  b: top.b * top.a + under.b * (1 - top.a),
  a: 1,
});
// The colour painted behind an element: its own background and its
// ancestors', composed from the page's root down.
const backdrop = (element) => {
  const layers = [];
  for (let node = element; node && node.nodeType === 1; node = node.parentElement) {
    const colour = parse(getComputedStyle(node).backgroundColor);
    if (colour && colour.a > 0) layers.push(colour);
    if (colour && colour.a === 1) break;
  }
  return layers.reverse().reduce((under, top) => over(top, under), { r: 255, g: 255, b: 255, a: 1 });
};
const luminance = ({ r, g, b }) => {
  const channel = (v) => { v /= 255; return v <= 0.03928 ? v / 12.92 : ((v + 0.055) / 1.055) ** 2.4; };
  return 0.2126 * channel(r) + 0.7152 * channel(g) + 0.0722 * channel(b);
};
const ratio = (a, b) => {
  const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (hi + 0.05) / (lo + 0.05);
};
const targets = [
  ["sidebar item", "[data-testid^=sidebar-nav-]"],
  ["agent card", "[data-testid=sidebar-agent-card]"],
  ["account button", "[data-testid=account-menu]"],
  ["toolbar control", "[data-testid=window-toolbar] button"],
  ["thread text", "[data-testid=thread-log] *"],
  ["composer", "[data-testid=chat-composer] *"],
  ["conversation text", "[data-testid=home-conversation] *"],
  ["heading", "h1, h2, h3"],
  ["button", "button"],
  ["link", "a"],
];
const checked = [], failures = [];
const seen = new Set();
for (const [kind, selector] of targets) {
  for (const element of document.querySelectorAll(selector)) {
    if (seen.has(element)) continue;
    seen.add(element);
    const box = element.getBoundingClientRect();
    const style = getComputedStyle(element);
    if (box.width === 0 || box.height === 0 || style.visibility === "hidden" || Number(style.opacity) === 0) continue;
    if (element.closest("[aria-hidden=true], [inert]")) continue;
    const hasText = [...element.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== "") || element.innerText?.trim() !== "";
    const iconOnly = !hasText && element.querySelector("svg") !== null;
    if (!hasText && !iconOnly) continue;
    const foreground = parse(iconOnly ? getComputedStyle(element.querySelector("svg")).color : style.color);
    if (!foreground) continue;
    const behind = backdrop(element);
    const value = ratio(over(foreground, behind), behind);
    const size = parseFloat(style.fontSize);
    const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
    const minimum = iconOnly || large ? 3 : 4.5;
    const entry = { kind, label: (element.getAttribute("aria-label") || element.innerText || element.tagName).trim().slice(0, 40), ratio: Math.round(value * 100) / 100, minimum };
    checked.push(entry);
    if (element.disabled) continue; // disabled controls are exempt
    if (value < minimum) failures.push({ ...entry, foreground: style.color, behind: \`rgb(\${behind.r}, \${behind.g}, \${behind.b})\` });
  }
}
return { checked, failures };
`;

/** Saves a screenshot with its contrast report in `folder`, and asserts that the text and controls read well. */
export async function assertReadable(driver, folder, name) {
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, `${name}.png`), await driver.screenshot());
  const report = await driver.execute(CONTRAST_REPORT);
  writeFileSync(join(folder, `${name}-contrast.json`), JSON.stringify(report, null, 2));
  assert.ok(report.checked.length >= 3, `too few elements checked: ${JSON.stringify(report)}`);
  assert.deepEqual(report.failures, [], `${name}: ${JSON.stringify(report.failures, null, 2)}`);
}
