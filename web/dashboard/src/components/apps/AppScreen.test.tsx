import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi, type Mock } from "vitest";
import { DASHBOARD_URL, renderAccess, startAccessPlatform, type AccessPlatform } from "../permissions/access.support";
import { AppScreen } from "./AppScreen";
import { AppsScreen } from "./AppsScreen";

const EMAIL = "apps@example.com";
let access: AccessPlatform;
beforeAll(async () => {
  access = await startAccessPlatform(EMAIL);
}, 60_000);
afterAll(async () => access?.dispose());
afterEach(cleanup);

/** Plays the system browser: opens the provider's page the app handed over and allows the connection. */
async function allowInBrowser(openExternal: Mock, call: number) {
  await waitFor(() => expect(openExternal).toHaveBeenCalledTimes(call));
  await allow(new URL(openExternal.mock.calls[call - 1]![0] as string));
}

async function allow(address: URL) {
  expect((await fetch(address)).status).toBe(200);
  const answer = await fetch(new URL("/apps/connect", address), {
    method: "POST",
    headers: { "Content-Type": "application/x-www-form-urlencoded" },
    body: new URLSearchParams({ connection: address.searchParams.get("connection")!, decision: "allow" }).toString(),
  });
  expect(answer.status).toBe(200);
}

const connect = async (name: string) => {
  fireEvent.click(await screen.findByRole("button", { name }));
  const consent = await screen.findByTestId("connect-consent");
  const text = consent.textContent;
  fireEvent.click(within(consent).getByRole("button", { name: "Connect Gmail" }));
  return text;
};
const windowRegainsFocus = () => act(() => void window.dispatchEvent(new Event("focus")));

describe("connecting an app through the provider's page", () => {
  it(
    "connects a first and then a second account, each recognised when the window regains focus",
    { timeout: 20_000 },
    async () => {
      const { runtime } = renderAccess(<AppScreen slug="gmail" />, access.api);
      const openExternal = runtime.openExternal as Mock;
      await screen.findByText("What Lumaro can do (2)");
      expect(await connect("Connect Gmail")).toContain("Lumaro asks you before it sends anything.");
      await allowInBrowser(openExternal, 1);
      await screen.findByText("Finish signing in to Gmail in your browser.");
      windowRegainsFocus();
      await screen.findByText("Gmail connected. Lumaro can now read and send in Gmail.");
      const accounts = await screen.findByTestId("app-accounts");
      await within(accounts).findByText("Primary account");

      await connect("Connect another account");
      await allowInBrowser(openExternal, 2);
      windowRegainsFocus();
      await waitFor(() => expect(within(accounts).getAllByText(EMAIL)).toHaveLength(2));
      expect(screen.queryByText("Finish signing in to Gmail in your browser.")).toBeNull();
      fireEvent.click(within(accounts).getByRole("button", { name: "Make primary" }));
      await screen.findByText("Primary account updated");
      const detail = (await access.direct("GET", "/api/agents/integrations/gmail")).body;
      expect(detail.accounts.map((account: { is_default: boolean }) => account.is_default)).toEqual([false, true]);
    },
  );

  it("lists the connected app, switches it off, and disconnects it", async () => {
    const started = await access.direct("POST", "/api/agents/integrations/connect", { slug: "googlecalendar" });
    await allow(new URL(started.body.redirect_url));
    renderAccess(<AppsScreen />, access.api);
    const list = await screen.findByTestId("connected-apps");
    const row = list.querySelector<HTMLElement>('li[data-app="googlecalendar"]')!;
    expect(within(row).getByText("Connected")).toBeTruthy();
    // The platform hands over its own logo, which the row shows rather than the logo service's.
    expect(within(row).getByTestId("app-logo").getAttribute("src")).toMatch(/^data:image\/svg\+xml;base64,/);
    fireEvent.click(await within(row).findByRole("switch", { name: "Let Lumaro use Google Calendar" }));
    await within(row).findByText("Off");
    expect((await access.direct("GET", "/api/agents/integrations/googlecalendar")).body.enabled).toBe(false);
    fireEvent.click(within(row).getByRole("button", { name: "Options for Google Calendar" }));
    fireEvent.click(await screen.findByRole("menuitem", { name: "Disconnect Google Calendar" }));
    const dialog = await screen.findByRole("alertdialog");
    fireEvent.click(within(dialog).getByRole("button", { name: "Disconnect" }));
    await screen.findByText("Google Calendar disconnected");
    await waitFor(() => expect(list.querySelector('li[data-app="googlecalendar"]')).toBeNull());
    const connected = (await access.direct("GET", "/api/agents/integrations/connected")).body as { slug: string }[];
    expect(connected.map((app) => app.slug)).not.toContain("googlecalendar");
  });
});

describe("a connected app's page", () => {
  const gmailConnected = async () => {
    const detail = (await access.direct("GET", "/api/agents/integrations/gmail")).body;
    if (detail.connected) return;
    const started = await access.direct("POST", "/api/agents/integrations/connect", { slug: "gmail" });
    await allow(new URL(started.body.redirect_url));
  };

  it("drafts a request into the main conversation, after what is already typed, and opens it", async () => {
    await gmailConnected();
    const { drafts, navigation } = renderAccess(<AppScreen slug="gmail" />, access.api);
    const home = (await access.direct("GET", "/api/agents/home")).body.chat_id as string;
    drafts.setText(home, "Draft so far");
    const tryIt = await screen.findByRole("button", { name: "Try in chat" });
    await waitFor(() => expect(tryIt.hasAttribute("disabled")).toBe(false));
    fireEvent.click(tryIt);
    expect(drafts.get(home).text).toBe("Draft so far\n\nHelp me get started with Gmail.");
    expect(navigation.push).toHaveBeenCalledWith("/home");
    drafts.setText(home, "");
    fireEvent.click(within(screen.getByTestId("app-actions")).getByRole("button", { name: /^Send email/ }));
    expect(drafts.get(home).text).toBe("Help me use Gmail to send email.");
  });

  it("copies the app's dashboard link, and says so when the clipboard refuses", async () => {
    await gmailConnected();
    const writeText = vi.fn(async () => undefined);
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    renderAccess(<AppScreen slug="gmail" />, access.api);
    const copy = async () => {
      fireEvent.click(await screen.findByRole("button", { name: "Options for Gmail" }));
      fireEvent.click(await screen.findByRole("menuitem", { name: "Copy link" }));
    };
    await copy();
    await screen.findByText("App link copied");
    expect(writeText).toHaveBeenCalledWith(`${DASHBOARD_URL}/apps/gmail`);
    writeText.mockRejectedValueOnce(new Error("denied"));
    await copy();
    await screen.findByText("The link couldn't be copied.");
  });

  it("sets a group and one action, and tells how many actions of a group are changed", async () => {
    await gmailConnected();
    renderAccess(<AppScreen slug="gmail" />, access.api);
    const section = await screen.findByTestId("app-permissions");
    const send = await within(section).findByRole("radiogroup", { name: "Effect for Send" });
    fireEvent.click(within(send).getByRole("radio", { name: "Allow" }));
    await waitFor(async () => expect(await ruleFor("app:gmail:send")).toMatchObject({ effect: "allow" }));

    fireEvent.click(within(section).getByRole("button", { name: "Show 1 send actions" }));
    const email = await within(section).findByRole("radiogroup", { name: "Effect for Send email" });
    // Without its own rule, the action follows its group.
    expect(within(email).getByRole("radio", { name: "Allow" }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(within(email).getByRole("radio", { name: "Never" }));
    await waitFor(async () => expect(await ruleFor("composio:GMAIL_SEND_EMAIL")).toMatchObject({ effect: "deny" }));
    fireEvent.click(within(section).getByRole("button", { name: "Hide send actions" }));
    expect(within(section).getByRole("button", { name: "Show 1 send actions (1 changed)" })).toBeTruthy();
  });
});

async function ruleFor(action: string) {
  const rules = (await access.direct("GET", "/api/agents/permissions")).body.rules as { action: string }[];
  return rules.find((rule) => rule.action === action);
}
