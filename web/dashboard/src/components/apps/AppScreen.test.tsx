import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterAll, afterEach, beforeAll, describe, expect, it, type Mock } from "vitest";
import { renderAccess, startAccessPlatform, type AccessPlatform } from "../permissions/access.support";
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
  it("connects a first and then a second account, each recognised when the window regains focus", async () => {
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
  });

  it("lists the connected app, switches it off, and disconnects it", async () => {
    const started = await access.direct("POST", "/api/agents/integrations/connect", { slug: "googlecalendar" });
    await allow(new URL(started.body.redirect_url));
    renderAccess(<AppsScreen />, access.api);
    const list = await screen.findByTestId("connected-apps");
    const row = list.querySelector<HTMLElement>('li[data-app="googlecalendar"]')!;
    expect(within(row).getByText("Connected")).toBeTruthy();
    fireEvent.click(await within(row).findByRole("switch", { name: "Let Lumaro use Google Calendar" }));
    await within(row).findByText("Off");
    expect((await access.direct("GET", "/api/agents/integrations/googlecalendar")).body.enabled).toBe(false);
    fireEvent.click(within(row).getByRole("button", { name: "Disconnect Google Calendar" }));
    const dialog = await screen.findByRole("alertdialog");
    fireEvent.click(within(dialog).getByRole("button", { name: "Disconnect" }));
    await screen.findByText("Google Calendar disconnected");
    await waitFor(() => expect(list.querySelector('li[data-app="googlecalendar"]')).toBeNull());
    const connected = (await access.direct("GET", "/api/agents/integrations/connected")).body as { slug: string }[];
    expect(connected.map((app) => app.slug)).not.toContain("googlecalendar");
  });
});
