// Signing a user in the way a person does: the app's sign-in step hands an
// address to the desktop's browser, the test plays the browser against the
// local platform's page, and launches the app with the callback address.
import assert from "node:assert/strict";
import { FILL } from "./conversation-page.mjs";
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

export const fill = (driver, css, value) => waitFor(() => driver.execute(FILL, css, value), `the field ${css}`);

const stepShown = (driver, step) =>
  waitFor(() => exists(driver, `[data-testid=creator][data-step=${step}]`), `the creator's ${step} step`, 30_000);

// Answers the agent creator: the agent's name, the vibe at that place in the
// list (0 is the first) and the user's first name.
export async function answerCreator(driver, { name, vibe = 0, firstName }) {
  await stepShown(driver, "name");
  await fill(driver, "[data-testid=creator] form input", name);
  await driver.click("[data-testid=creator-continue]");
  await stepShown(driver, "personality");
  const radio = `[data-testid=creator] [role=radiogroup] > div:nth-child(${vibe + 1}) input[type=radio]`;
  await waitFor(() => exists(driver, radio), "the vibes", 20_000);
  await driver.click(radio);
  await driver.click("[data-testid=creator-continue]");
  await stepShown(driver, "you");
  await fill(driver, "[data-testid=creator] form input", firstName);
  await driver.click("[data-testid=creator-continue]");
}

// From the agent creator, which a signed-out app opens on, to the sign-in step.
export async function toSignInStep(driver) {
  await waitFor(() => exists(driver, "[data-testid=creator-sign-in]"), "the agent creator", 30_000);
  await driver.click("[data-testid=creator-sign-in]");
  await waitFor(() => exists(driver, CONTINUE), "the sign-in step", 30_000);
}

export async function giveRunningAgent(email) {
  const response = await fetch(`${PLATFORM}/__dev/agents`, { method: "POST", body: JSON.stringify({ email }) });
  assert.equal(response.status, 201, await response.text());
}

// Signs a user with a running agent in, from the app's sign-in step to the
// workspace.
export async function signInWithAgent(desktop, driver, email) {
  const known = desktop.openedLinks().length;
  await toSignInStep(driver);
  await giveRunningAgent(email);
  await driver.click(CONTINUE);
  const browser = await answerInBrowser(await authorizeUrl(desktop, known), "approve", email);
  assert.equal(browser.status, 303);
  await launchWith(desktop, browser.location);
  await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace", 40_000);
  await declineCookies(driver);
}
