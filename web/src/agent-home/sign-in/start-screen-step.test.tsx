import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { PlatformSnapshot, SessionState } from "../platform/platform-runtime";

const runtime = vi.hoisted(() => ({ snapshot: null as unknown }));
vi.mock("../platform/runtime-instance", () => ({
  usePlatformRuntime: () => runtime.snapshot,
  retryPlatformInitialization: () => Promise.resolve(),
}));

const { default: StartStatus } = await import("../StartStatus");

const never = () => new Promise<never>(() => undefined);
const client = { getClientConfiguration: never, createDesktopAuthRequest: never, exchangeDesktopAuthRequest: never };
const auth = { verifyOneTimeToken: never };

function ready(phase: SessionState["phase"]): PlatformSnapshot {
  return {
    client: client as unknown as PlatformSnapshot["client"],
    auth: auth as unknown as PlatformSnapshot["auth"],
    state: { phase, user: phase === "signedIn" ? { id: "u1" } : null, error: null },
    initializing: false,
    initializationError: null,
  };
}

afterEach(cleanup);

describe("the start screen once the platform is ready", () => {
  it.each([
    ["signedOut", true],
    ["signedIn", false],
    ["error", false],
  ] as const)("with the session %s shows the account step: %s", (phase, shown) => {
    runtime.snapshot = ready(phase);
    const { container } = render(<StartStatus />);
    const marker = container.querySelector("[data-platform-state]");
    expect(marker?.getAttribute("data-platform-state")).toBe("ready");
    expect(marker?.getAttribute("data-session-phase")).toBe(phase);
    expect(screen.queryByRole("button", { name: "Continue in your browser" }) !== null).toBe(shown);
    expect(screen.queryByRole("heading", { name: "Welcome back" }) !== null).toBe(shown);
  });
});
