/** Test support: jsdom has neither ResizeObserver nor scrollIntoView, which cmdk's list uses. */
import { afterAll, beforeAll, vi } from "vitest";

export function shimCommandList(): void {
  const scrollIntoView = Element.prototype.scrollIntoView;
  beforeAll(() => {
    vi.stubGlobal(
      "ResizeObserver",
      class {
        observe() {}
        unobserve() {}
        disconnect() {}
      },
    );
    Element.prototype.scrollIntoView = () => undefined;
  });
  afterAll(() => {
    vi.unstubAllGlobals();
    Element.prototype.scrollIntoView = scrollIntoView;
  });
}
