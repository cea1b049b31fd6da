import { readFileSync } from "node:fs";
import { join } from "node:path";
import { COLOR_TOKEN_NAMES } from "@lumaro/design";
import { describe, expect, it } from "vitest";

const stylesheet = readFileSync(join(import.meta.dirname, "styles.css"), "utf8");
const themed = new Set([...stylesheet.matchAll(/--color-([a-z0-9-]+): var\(--\1\);/g)].map((match) => match[1]));

describe("the stylesheet's theme", () => {
  it("names every colour token of the design package, and nothing else", () => {
    expect([...themed].sort()).toEqual([...COLOR_TOKEN_NAMES].sort());
  });
});
