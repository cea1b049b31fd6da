import { describe, expect, it } from "vitest";
import { surfaceBounds, type Edges } from "./surface-bounds";

const box = (left: number, top: number, right: number, bottom: number): Edges => ({ left, top, right, bottom });
const viewport = box(0, 0, 1000, 800);

describe("surfaceBounds", () => {
  it.each<[string, Edges, Edges[], Edges[], ReturnType<typeof surfaceBounds>]>([
    [
      "a placeholder in full view",
      box(100, 100, 500, 400),
      [viewport],
      [],
      { x: 100, y: 100, width: 400, height: 300 },
    ],
    [
      "one partly above the viewport",
      box(100, -50, 500, 200),
      [viewport],
      [],
      { x: 100, y: 0, width: 400, height: 200 },
    ],
    ["one scrolled out of view", box(100, 900, 500, 1200), [viewport], [], { x: 100, y: 900, width: 400, height: 0 }],
    [
      "one partly under its scrolling container's edge",
      box(100, 100, 500, 400),
      [viewport, box(0, 150, 1000, 350)],
      [],
      { x: 100, y: 150, width: 400, height: 200 },
    ],
    [
      "one under a dialog",
      box(100, 100, 500, 400),
      [viewport],
      [box(300, 300, 700, 600)],
      { x: 100, y: 100, width: 0, height: 0 },
    ],
    [
      "one beside a menu that does not touch it",
      box(100, 100, 500, 400),
      [viewport],
      [box(600, 100, 800, 300)],
      { x: 100, y: 100, width: 400, height: 300 },
    ],
  ])("places %s", (_name, placeholder, clips, overlays, expected) => {
    expect(surfaceBounds(placeholder, clips, overlays)).toEqual(expected);
  });
});
