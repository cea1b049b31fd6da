import { act, renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useResource } from "./use-resource";

function deferredLoader() {
  const pending: { resolve: (v: string) => void; reject: (e: unknown) => void }[] = [];
  const load = () => new Promise<string>((resolve, reject) => pending.push({ resolve, reject }));
  return { pending, load };
}

describe("useResource", () => {
  it("coalesces refreshes during a load into exactly one further load", async () => {
    const { pending, load } = deferredLoader();
    const { result } = renderHook(() => useResource(load, "k"));
    expect(pending).toHaveLength(1);
    act(() => {
      result.current.refresh();
      result.current.refresh();
    });
    await act(async () => pending[0]!.resolve("first"));
    await waitFor(() => expect(pending).toHaveLength(2));
    await act(async () => pending[1]!.resolve("second"));
    await waitFor(() => expect(result.current.value).toBe("second"));
    expect(pending).toHaveLength(2);
    act(() => result.current.refresh());
    expect(pending).toHaveLength(3);
  });

  it("keeps the old value after a failure and names a non-error failure generically", async () => {
    const { pending, load } = deferredLoader();
    const { result } = renderHook(() => useResource(load, "k"));
    await act(async () => pending[0]!.resolve("kept"));
    act(() => result.current.refresh());
    await act(async () => pending[1]!.reject("plain"));
    await waitFor(() => expect(result.current.loading).toBe(false));
    expect(result.current).toMatchObject({ value: "kept", error: "Unable to load this page." });
    act(() => result.current.refresh());
    await act(async () => pending[2]!.reject(new Error("Offline")));
    await waitFor(() => expect(result.current.error).toBe("Offline"));
  });
});
