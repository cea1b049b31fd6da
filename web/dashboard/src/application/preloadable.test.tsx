import { act, cleanup, render, screen } from "@testing-library/react";
import { Suspense, useState } from "react";
import { afterEach, describe, expect, it } from "vitest";
import { preloadable } from "./preloadable";

function Counter({ label }: { label: string }) {
  const [count, setCount] = useState(0);
  return <button onClick={() => setCount(count + 1)}>{`${label} ${count}`}</button>;
}

/** A component whose code arrives when the test says so. */
function deferred() {
  let arrive!: () => void;
  const arrived = new Promise<void>((resolve) => (arrive = resolve));
  let loads = 0;
  const screenCode = preloadable(async () => {
    loads += 1;
    await arrived;
    return Counter;
  });
  return { ...screenCode, arrive, loads: () => loads };
}

const inSuspense = (node: React.ReactNode) => <Suspense fallback={<p>waiting</p>}>{node}</Suspense>;

afterEach(cleanup);

describe("a preloadable component", () => {
  it("shows in its first frame, without the fallback, once its code was preloaded", async () => {
    const code = deferred();
    const preloaded = code.preload();
    code.arrive();
    await act(() => preloaded);
    render(inSuspense(<code.Component label="Ready" />));
    expect(screen.getByRole("button").textContent).toBe("Ready 0");
    expect(screen.queryByText("waiting")).toBeNull();
  });

  it("shows the fallback until code not yet fetched arrives, and fetches it once however often it is asked", async () => {
    const code = deferred();
    render(inSuspense(<code.Component label="Late" />));
    void code.preload();
    expect(screen.getByText("waiting")).toBeTruthy();
    await act(async () => code.arrive());
    expect((await screen.findByRole("button")).textContent).toBe("Late 0");
    expect(code.loads()).toBe(1);
  });

  it("keeps an instance mounted before its code arrived, with its state, across later renders", async () => {
    const code = deferred();
    const view = (label: string) => inSuspense(<code.Component label={label} />);
    const { rerender } = render(view("Kept"));
    await act(async () => code.arrive());
    act(() => (screen.getByRole("button") as HTMLButtonElement).click());
    rerender(view("Kept"));
    expect(screen.getByRole("button").textContent).toBe("Kept 1");
  });
});
