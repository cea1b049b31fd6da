import { Fragment, createElement, type ReactNode } from "react";

const PLACEHOLDER = /\{(\w+)\}/g;

/**
 * Replaces the "{name}" placeholders left in an already formatted message by
 * the elements of those names (a link, emphasis). Placeholders without an
 * element and all other text stay as they are.
 */
export function richText(message: string, elements: Readonly<Record<string, ReactNode>>): ReactNode[] {
  const parts: ReactNode[] = [];
  let text = "";
  let last = 0;
  for (const match of message.matchAll(PLACEHOLDER)) {
    const name = match[1]!;
    if (!Object.hasOwn(elements, name)) continue;
    text += message.slice(last, match.index);
    if (text) parts.push(text);
    text = "";
    parts.push(createElement(Fragment, { key: `${name}:${match.index}` }, elements[name]));
    last = match.index + match[0].length;
  }
  text += message.slice(last);
  if (text) parts.push(text);
  return parts;
}
