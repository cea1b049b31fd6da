// Signing a user in the way a person does: the app's sign-in step hands an
// address to the desktop's browser, the test plays the browser against the
// local platform's page, and launches the app with the callback address.
import assert from "node:assert/strict";
import { declineCookies, openWithApp, PLATFORM, waitFor } from "./harness.mjs";

export const SIGN_IN_PAGE = `${PLATFORM}/desktop/sign-in`;
// Enabled: the button exists, disabled, while the sign-in service starts.
export const CONTINUE = "[data-testid=account-step-continue]:enabled";

export const exists = (driver, css) => driver.execute("return document.querySelector(arguments[0]) !== null", css);
export const newcomer = (name) => `${name}-${Date.now()}@lumaro.test`;

// The address the app handed to the desktop's default browser, once it has.
export async function authorizeUrl(desktop, known = 0) {
  return waitFor(
    () =>
      desktop
        .openedLinks()
        .slice(known)
        .find((link) => link.startsWith(SIGN_IN_PAGE)),
    "the sign-in page opened",
  );
}

// Answers the platform's sign-in page as a browser would, and returns where
// the browser is sent next.
export async function answerInBrowser(authorize, decision, email) {
  const page = await fetch(authorize);
  assert.equal(page.status, 200);
  const request = new URL(authorize).searchParams.get("request");
  const answer = await fetch(SIGN_IN_PAGE, {
    method: "POST",
    body: new URLSearchParams({ request, decision, email }),
    redirect: "manual",
  });
  return { page: await page.text(), status: answer.status, location: answer.headers.get("location") };
}

// The desktop starts the scheme's handler with the callback address: a second
// `lumaro` that forwards it to the running one and ends.
export async function launchWith(desktop, url) {
  const { code, stderr } = await openWithApp(desktop.env, url);
  assert.equal(code, 0, stderr);
}

export async function giveRunningAgent(email) {
  const response = await fetch(`${PLATFORM}/__dev/agents`, { method: "POST", body: JSON.stringify({ email }) });
  assert.equal(response.status, 201, await response.text());
}

// Signs a user with a running agent in, from the app's sign-in step to the
// workspace.
export async function signInWithAgent(desktop, driver, email) {
  const known = desktop.openedLinks().length;
  await waitFor(() => exists(driver, CONTINUE), "the sign-in step", 30_000);
  await giveRunningAgent(email);
  await driver.click(CONTINUE);
  const browser = await answerInBrowser(await authorizeUrl(desktop, known), "approve", email);
  assert.equal(browser.status, 303);
  await launchWith(desktop, browser.location);
  await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace", 40_000);
  await declineCookies(driver);
}
