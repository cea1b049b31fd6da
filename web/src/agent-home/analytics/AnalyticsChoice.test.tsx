import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { localization } from "@lumaro/localization";
import { afterEach, beforeEach, describe, expect, test, vi } from "vitest";
import { measureSurface } from "../../../dashboard/src/lib/tools/surface-bounds";
import { AnalyticsChoice } from "./AnalyticsChoice";
import { ANALYTICS_ACCOUNT_KEY, BrowserAnalytics, type AnalyticsConsentPort } from "./browserAnalytics";
import type { AnalyticsLibrary } from "./library";

const idle = () => {};
const library: AnalyticsLibrary = {
  init: idle,
  register: idle,
  optIn: idle,
  optOut: idle,
  reset: idle,
  identify: idle,
  isIdentified: () => false,
  capture: idle,
  captureException: idle,
};

function createClient(): BrowserAnalytics {
  const client = new BrowserAnalytics({
    library,
    localStorage: () => window.localStorage,
    sessionStorage: () => window.sessionStorage,
    location: () => window.location,
  });
  client.initialize("phc_test", "https://eu.i.posthog.com", "desktop", "1.0.0", "production");
  return client;
}

/** An account whose writes wait until the test lets them finish or fail. */
function heldAccount() {
  const writes: Array<{ enabled: boolean; finish: () => void; fail: () => void }> = [];
  const port: AnalyticsConsentPort = {
    read: async () => null,
    write: (enabled) =>
      new Promise<void>((resolve, reject) => {
        writes.push({ enabled, finish: resolve, fail: () => reject(new Error("write failed")) });
      }),
  };
  return { port, writes };
}

const button = (name: string) => screen.getByRole("button", { name });
const banner = () => screen.queryByRole("region", { name: "Cookie choice" });

beforeEach(() => {
  window.localStorage.clear();
  localization.setLocale("en");
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  localization.setLocale("en");
});

describe("AnalyticsChoice banner", () => {
  test("shows nothing while a recorded account's choice is unread, in either form", () => {
    window.localStorage.setItem(ANALYTICS_ACCOUNT_KEY, "user-1");
    const client = createClient();
    const { container } = render(
      <>
        <AnalyticsChoice client={client} />
        <AnalyticsChoice client={client} compact />
      </>,
    );
    expect(container.innerHTML).toBe("");
  });

  test("asks while there is no choice and goes away once accepted", async () => {
    const client = createClient();
    render(<AnalyticsChoice client={client} policyUrl="https://lumaro.example/cookies" />);
    expect(banner()).not.toBeNull();
    expect(screen.getByText("We use cookies.")).toBeDefined();
    expect(screen.getByRole("link", { name: "Cookie policy" }).getAttribute("href")).toBe(
      "https://lumaro.example/cookies",
    );
    await act(async () => fireEvent.click(button("Accept all")));
    expect(client.getSnapshot()).toBe(true);
    expect(banner()).toBeNull();
  });

  test("has no policy link without an address", () => {
    render(<AnalyticsChoice client={createClient()} />);
    expect(screen.queryByRole("link")).toBeNull();
  });

  test("disables every button while saving and keeps a failed save in view with its alert", async () => {
    const client = createClient();
    const account = heldAccount();
    await client.identify("user-1", account.port);
    render(<AnalyticsChoice client={client} />);

    await act(async () => fireEvent.click(button("Reject all")));
    for (const name of ["Customize", "Reject all", "Accept all"]) expect(button(name)).toHaveProperty("disabled", true);
    // The refusal applies at once, but the banner stays until the account has it.
    expect(client.getSnapshot()).toBe(false);
    expect(banner()).not.toBeNull();

    await act(async () => account.writes[0]?.fail());
    expect(screen.getByRole("alert").textContent).toBe("Your choice couldn't be saved. Try again.");
    expect(button("Reject all")).toHaveProperty("disabled", false);

    await act(async () => fireEvent.click(button("Reject all")));
    expect(screen.queryByRole("alert")).toBeNull();
    await act(async () => account.writes[1]?.finish());
    expect(banner()).toBeNull();
  });

  test("customizing starts from the current choice and saves the switch", async () => {
    const client = createClient();
    await client.setConsent(true);
    render(<AnalyticsChoice client={client} />);
    expect(banner()).toBeNull();

    act(() => client.openChoice());
    fireEvent.click(button("Customize"));
    expect(screen.getByText("Essential")).toBeDefined();
    expect(screen.getByText("Always on")).toBeDefined();
    const analyticsSwitch = screen.getByRole("switch", { name: "Analytics cookies" });
    expect(analyticsSwitch.getAttribute("aria-checked")).toBe("true");

    fireEvent.click(analyticsSwitch);
    expect(analyticsSwitch.getAttribute("aria-checked")).toBe("false");
    await act(async () => fireEvent.click(button("Save choices")));
    expect(client.getSnapshot()).toBe(false);
    expect(banner()).toBeNull();
  });

  test("Back returns to the three buttons without saving", () => {
    const client = createClient();
    render(<AnalyticsChoice client={client} />);
    fireEvent.click(button("Customize"));
    fireEvent.click(button("Back"));
    expect(button("Accept all")).toBeDefined();
    expect(client.getSnapshot()).toBeUndefined();
  });

  test("a tool surface placed beneath it gives way, so the choice stays reachable", () => {
    render(<AnalyticsChoice client={createClient()} />);
    const placeholder = document.body.appendChild(document.createElement("div"));
    const edges = (left: number, top: number, right: number, bottom: number) =>
      ({ left, top, right, bottom, x: left, y: top, width: right - left, height: bottom - top }) as DOMRect;
    // The side panel's tool fills the right of the window; the notice sits in its bottom corner.
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      return this === placeholder ? edges(500, 100, 1000, 760) : edges(588, 500, 1008, 752);
    });
    expect(measureSurface(placeholder)).toEqual({ x: 500, y: 100, width: 0, height: 0 });
    placeholder.remove();
  });
});

describe("AnalyticsChoice compact switch", () => {
  test("follows the consent and saves a change", async () => {
    const client = createClient();
    render(<AnalyticsChoice client={client} compact />);
    expect(screen.getByRole("heading", { name: "Privacy" })).toBeDefined();
    const usage = screen.getByRole("switch", { name: "Usage analytics" });
    expect(usage.getAttribute("aria-checked")).toBe("false");
    await act(async () => fireEvent.click(usage));
    expect(client.getSnapshot()).toBe(true);
    expect(usage.getAttribute("aria-checked")).toBe("true");
  });

  test("shows a failed save as an alert", async () => {
    const client = createClient();
    const account = heldAccount();
    await client.identify("user-1", account.port);
    render(<AnalyticsChoice client={client} compact />);
    const usage = screen.getByRole("switch", { name: "Usage analytics" });
    await act(async () => fireEvent.click(usage));
    expect(usage).toHaveProperty("disabled", true);
    await act(async () => account.writes[0]?.fail());
    expect(screen.getByRole("alert").textContent).toBe("Your choice couldn't be saved. Try again.");
    expect(usage.getAttribute("aria-checked")).toBe("false");
  });

  test("speaks the chosen locale", () => {
    render(<AnalyticsChoice client={createClient()} compact />);
    act(() => localization.setLocale("es"));
    expect(screen.getByRole("heading", { name: "Privacidad" })).toBeDefined();
    expect(screen.getByRole("switch", { name: "Analítica de uso" })).toBeDefined();
  });
});
