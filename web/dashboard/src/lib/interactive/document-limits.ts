import { fail } from "./validation";

const MAX_NODES = 2048;
const MAX_DEPTH = 32;
const MAX_JSON_BYTES = 131_072;

/**
 * Refuses a parsed document with too many values, too deep a nesting (the top
 * object is level 0) or too long a text once serialised again. The walk stops
 * at the first excess, so a hostile document costs little.
 */
export function checkDocumentLimits(document: unknown): void {
  let nodes = 0;
  const visit = (value: unknown, depth: number): boolean => {
    nodes++;
    if (nodes > MAX_NODES || depth > MAX_DEPTH) return false;
    if (typeof value !== "object" || value === null) return true;
    const children = Array.isArray(value) ? value : Object.values(value);
    return children.every((child) => visit(child, depth + 1));
  };
  if (!visit(document, 0)) fail("surface", `at most ${MAX_NODES} JSON nodes and ${MAX_DEPTH} JSON nesting levels`);
  if (new TextEncoder().encode(JSON.stringify(document)).byteLength > MAX_JSON_BYTES) {
    fail("surface", "at most 128 KiB of JSON");
  }
}
