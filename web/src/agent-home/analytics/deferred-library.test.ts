import { describe, expect, test, vi } from "vitest";
import { deferredLibrary } from "./deferred-library";
import type { AnalyticsLibrary } from "./library";

/** A library that records what reaches it. */
function recordingLibrary(identified = false) {
  const calls: string[] = [];
  const library: AnalyticsLibrary = {
    init: (token) => calls.push(`init ${token}`),
    register: () => calls.push("register"),
    optIn: () => calls.push("optIn"),
    optOut: () => calls.push("optOut"),
    reset: () => {
      identified = false;
      calls.push("reset");
    },
    identify: (userId) => calls.push(`identify ${userId}`),
    isIdentified: () => identified,
    capture: (event) => {
      if (event === "broken") throw new Error("broken");
      calls.push(`capture ${event}`);
    },
    captureException: () => calls.push("exception"),
  };
  return { library, calls };
}

const flush = () => new Promise((done) => setTimeout(done, 0));

describe("the analytics library loaded on demand", () => {
  test("is never loaded without an opt-in", async () => {
    const load = vi.fn();
    const deferred = deferredLibrary(load, (start) => start());
    deferred.init("token", {});
    deferred.register({});
    deferred.optOut();
    deferred.capture("ignored", {});
    await flush();
    expect(load).not.toHaveBeenCalled();
    expect(deferred.isIdentified()).toBe(false);
  });

  test("loads when scheduled after an opt-in, forgets an earlier user, then runs what waited in order", async () => {
    const { library, calls } = recordingLibrary(true);
    let scheduled: (() => void) | undefined;
    const deferred = deferredLibrary(
      () => Promise.resolve(library),
      (start) => (scheduled = start),
    );
    deferred.init("token", {});
    deferred.register({});
    deferred.optIn();
    deferred.identify("user-1");
    deferred.capture("broken", {});
    deferred.capture("message_submitted", {});
    await flush();
    expect(calls).toEqual([]);
    scheduled!();
    await flush();
    expect(calls).toEqual(["init token", "reset", "register", "optIn", "identify user-1", "capture message_submitted"]);
    deferred.capture("later", {});
    expect(calls.at(-1)).toBe("capture later");
  });

  test("a library that fails to load drops what waited and what follows", async () => {
    const deferred = deferredLibrary(
      () => Promise.reject(new Error("offline")),
      (start) => start(),
    );
    deferred.init("token", {});
    deferred.optIn();
    await flush();
    expect(() => deferred.capture("after", {})).not.toThrow();
    expect(deferred.isIdentified()).toBe(false);
  });
});
