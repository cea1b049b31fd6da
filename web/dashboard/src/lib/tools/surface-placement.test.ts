import { describe, expect, it, vi } from "vitest";
import type { ToolBounds } from "../../application/runtime";
import { SurfacePlacement, type SurfacePorts } from "./surface-placement";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<T>((yes, no) => ((resolve = yes), (reject = no)));
  return { promise, resolve, reject };
}

const at = (x: number): ToolBounds => ({ x, y: 0, width: 100, height: 100 });

function placement() {
  let x = 0;
  const mounting = deferred<string>();
  const updates: { bounds: ToolBounds; done: ReturnType<typeof deferred<void>> }[] = [];
  const ports: SurfacePorts = {
    mount: vi.fn(() => mounting.promise),
    update: vi.fn((_label: string, bounds: ToolBounds) => {
      const done = deferred<void>();
      updates.push({ bounds, done });
      return done.promise;
    }),
    unmount: vi.fn(async () => undefined),
  };
  const queued: (() => void)[] = [];
  const frames = { request: (run: () => void) => queued.push(run), cancel: vi.fn() };
  const onFailure = vi.fn();
  const surface = new SurfacePlacement(ports, () => at(x), frames, onFailure);
  const moveTo = (next: number) => {
    x = next;
    surface.schedule();
  };
  const nextFrame = () => queued.splice(0).forEach((run) => run());
  return { surface, ports, updates, mounting, moveTo, nextFrame, onFailure };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("SurfacePlacement", () => {
  it("sends one update at a time, and then only the newest rectangle", async () => {
    const { surface, ports, updates, mounting, moveTo, nextFrame } = placement();
    void surface.start("<doc>");
    expect(ports.mount).toHaveBeenCalledWith("<doc>", at(0), undefined, undefined, undefined);
    mounting.resolve("tool-1");
    await settle();
    moveTo(10);
    moveTo(20);
    nextFrame();
    moveTo(30);
    nextFrame();
    moveTo(40);
    nextFrame();
    expect(updates.map((update) => update.bounds.x)).toEqual([20]);
    updates[0]!.done.resolve();
    await settle();
    expect(updates.map((update) => update.bounds.x)).toEqual([20, 40]);
    updates[1]!.done.resolve();
    await settle();
    expect(updates).toHaveLength(2);
  });

  it("sends where the placeholder moved while the mount was on its way", async () => {
    const { surface, updates, mounting, moveTo, nextFrame } = placement();
    void surface.start("<doc>");
    moveTo(50);
    nextFrame();
    expect(updates).toEqual([]);
    mounting.resolve("tool-1");
    await settle();
    expect(updates.map((update) => update.bounds.x)).toEqual([50]);
  });

  it("unmounts a surface whose placeholder went before its mount came back", async () => {
    const { surface, ports, mounting } = placement();
    void surface.start("<doc>");
    surface.stop();
    mounting.resolve("tool-1");
    await settle();
    expect(ports.unmount).toHaveBeenCalledWith("tool-1");
    expect(ports.update).not.toHaveBeenCalled();
  });

  it.each([
    ["mount", async (p: ReturnType<typeof placement>) => p.mounting.reject(new Error("refused"))],
    [
      "update",
      async (p: ReturnType<typeof placement>) => {
        p.mounting.resolve("tool-1");
        await settle();
        p.moveTo(5);
        p.nextFrame();
        p.updates[0]!.done.reject(new Error("gone"));
      },
    ],
  ])("reports a failed %s", async (_name, fail) => {
    const p = placement();
    void p.surface.start("<doc>");
    await fail(p);
    await settle();
    expect(p.onFailure).toHaveBeenCalledTimes(1);
  });
});
