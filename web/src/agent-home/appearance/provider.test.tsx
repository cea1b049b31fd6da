import { localization } from "@lumaro/localization";
import { StrictMode } from "react";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import {
  DesktopAppearanceProvider,
  useDesktopAppearance,
  type DesktopAppearanceValue,
} from "./DesktopAppearanceProvider";
import type { AppearancePorts } from "./store";

/** Ports answering every native call with the current system appearance, unless told to fail. */
function ports(saved: string | null, systemDark: boolean) {
  const state = { saved, systemDark, calls: [] as string[], listener: (_: unknown) => undefined as void };
  const apply = async (preference: string) => {
    state.calls.push(preference);
    return { applicationDark: preference === "dark" || (preference === "system" && state.systemDark) };
  };
  const value: AppearancePorts = {
    read: () => state.saved,
    write: (next) => void (state.saved = next),
    initialize: apply,
    set: apply,
    subscribe: async (listener) => {
      state.listener = listener;
      return () => undefined;
    },
  };
  return { value, state };
}

function Probe({ onValue }: { onValue: (value: DesktopAppearanceValue) => void }) {
  const value = useDesktopAppearance();
  onValue(value);
  return <p>application: {value.appearance}</p>;
}

const flush = () => act(async () => new Promise((resolve) => setTimeout(resolve, 0)));

afterEach(() => {
  cleanup();
  localization.setLocale("en");
  vi.restoreAllMocks();
  const root = document.documentElement;
  root.removeAttribute("style");
  root.removeAttribute("class");
  root.removeAttribute("data-appearance");
});

describe("appearance provider", () => {
  it("shows the gate until ready, then the application, painted in the effective appearance", async () => {
    const { value, state } = ports(null, true);
    let current!: DesktopAppearanceValue;
    const outer = document.createElement("div");
    const targets = () => [document.documentElement, outer];
    render(
      <DesktopAppearanceProvider ports={value} paintTargets={targets}>
        <Probe onValue={(v) => (current = v)} />
      </DesktopAppearanceProvider>,
    );
    expect(screen.getByRole("heading").textContent).toBe("Lumaro");
    expect(screen.getByRole("status").textContent).toBe("Opening Lumaro…");
    expect(screen.queryByText(/application:/)).toBeNull();

    await flush();
    expect(screen.getByText("application: dark")).toBeTruthy();
    for (const element of [document.documentElement, outer]) {
      expect(element.classList.contains("dark")).toBe(true);
      expect(element.dataset.appearance).toBe("dark");
      expect(element.style.colorScheme).toBe("dark");
      expect(element.style.getPropertyValue("--background")).toBe("#181819");
      expect(element.style.getPropertyValue("--radius")).toBe("16px");
    }

    // The system turns light while following it: repainted, no command.
    act(() => state.listener({ applicationDark: false }));
    expect(screen.getByText("application: light")).toBeTruthy();
    expect(document.documentElement.classList.contains("dark")).toBe(false);
    expect(document.documentElement.style.getPropertyValue("--background")).toBe("#fcfcfc");
    expect(state.calls).toEqual(["system"]);

    // Toggle sets the explicit opposite of what is shown.
    await act(() => current.toggle());
    expect(current.preference).toBe("dark");
    expect(state.calls).toEqual(["system", "dark"]);
    expect(state.saved).toBe("dark");
    expect(document.documentElement.classList.contains("dark")).toBe(true);
  });

  it("shows the failure in the current language with a retry that starts again", async () => {
    localization.setLocale("es");
    const { value, state } = ports("blue", false);
    render(
      <DesktopAppearanceProvider ports={value}>
        <p>application</p>
      </DesktopAppearanceProvider>,
    );
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("La preferencia de apariencia guardada no es válida.");
    state.saved = "light";
    fireEvent.click(screen.getByRole("button", { name: "Reintentar" }));
    await flush();
    expect(screen.getByText("application")).toBeTruthy();
    expect(state.calls).toEqual(["light"]);
  });

  it("shows a shell failure's own text", async () => {
    const { value } = ports(null, false);
    value.initialize = () => Promise.reject("The desktop shell is not available");
    render(<DesktopAppearanceProvider ports={value} />);
    await flush();
    expect(screen.getByRole("alert").textContent).toBe("The desktop shell is not available");
    expect(screen.getByRole("button").textContent).toBe("Try again");
  });

  it("gets past the gate under strict mode's second mount", async () => {
    const { value, state } = ports(null, false);
    render(
      <StrictMode>
        <DesktopAppearanceProvider ports={value}>
          <p>application</p>
        </DesktopAppearanceProvider>
      </StrictMode>,
    );
    await flush();
    expect(screen.getByText("application")).toBeTruthy();
    act(() => state.listener({ applicationDark: true }));
    expect(document.documentElement.classList.contains("dark")).toBe(true);
  });

  it("is required by the hook", () => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(() => render(<Probe onValue={() => undefined} />)).toThrow("Desktop appearance provider is required.");
  });
});
