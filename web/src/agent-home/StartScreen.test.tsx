import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { renderToStaticMarkup } from "react-dom/server";
import { expect, test } from "vitest";
import { StartScreen } from "./StartScreen";

/** Markup with attributes in order and without the layout's whitespace. */
function normalised(html: string): string {
  const template = document.createElement("template");
  template.innerHTML = html.replace(/>\s+</g, "><").trim();
  const visit = (node: Element): string => {
    const attributes = [...node.attributes]
      .map((attribute) => `${attribute.name}="${attribute.value.split(/\s+/).sort().join(" ")}"`)
      .sort()
      .join(" ");
    const inner = [...node.childNodes]
      .map((child) => (child instanceof Element ? visit(child) : (child.textContent ?? "").trim()))
      .join("");
    return `<${node.localName} ${attributes}>${inner}</${node.localName}>`;
  };
  return [...template.content.children].map(visit).join("");
}

test("index.html paints the same start screen the application first renders, so nothing moves when it takes over", () => {
  const page = readFileSync(resolve(import.meta.dirname, "../../index.html"), "utf8");
  const root = /<div id="root">([\s\S]*?)<\/div>\s*<script/.exec(page)?.[1];
  expect(root).toBeDefined();
  expect(normalised(root!)).toBe(normalised(renderToStaticMarkup(<StartScreen />)));
});
