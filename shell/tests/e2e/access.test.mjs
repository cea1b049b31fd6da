// What the agent may reach, in the real app against the local platform: an app
// connected through the provider's page (the test plays the browser), a
// permission exception that is still listed after the app restarts, a skill
// added and then offered by the composer's skill picker, and a custom server
// (a real MCP server on loopback) whose tools the app lists; then the
// Connected tab with the app's logo and the server's switch, light and dark.
import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { join } from "node:path";
import { startMcpServer } from "../../../devplatform/test/mcpServer.mjs";
import { assertReadable, setAppearance } from "./contrast.mjs";
import { CLICK_BUTTON, COMPOSER_FIELD } from "./conversation-page.mjs";
import { ARTIFACTS, PLATFORM, screenshots, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import { exists, newcomer, signInWithAgent } from "./sign-in.mjs";

const NAVIGATE = "window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: arguments[0] })); return true;";

// Sets the value of the field labelled with the given text (or found by the
// selector) as typing or choosing would, for the page's React state to follow.
const FILL = `
const [target, value, scope] = arguments;
const root = scope ? document.querySelector(scope) : document;
const field =
  root?.querySelector(target) ??
  [...(root?.querySelectorAll("input, textarea, select") ?? [])].find(
    (candidate) =>
      candidate.getAttribute("aria-label") === target ||
      candidate.closest("label")?.firstChild?.textContent?.trim() === target,
  );
if (!field || field.disabled) return false;
const proto = Object.getPrototypeOf(field);
Object.getOwnPropertyDescriptor(proto, "value").set.call(field, value);
field.dispatchEvent(new Event(field instanceof HTMLSelectElement ? "change" : "input", { bubbles: true }));
return true;
`;

// Clicks the option (a radio button) whose first line reads the given text.
const CLICK_OPTION = `
const [name, scope] = arguments;
const option = [...(document.querySelector(scope)?.querySelectorAll("[role=radio]") ?? [])].find(
  (candidate) => (candidate.querySelector("span") ?? candidate).textContent.trim() === name,
);
if (!option) return false;
option.click();
return true;
`;

const CLICK_MENU_ITEM = `
const item = [...document.querySelectorAll("[role=menuitem]")].find((candidate) => candidate.textContent.trim() === arguments[0]);
if (!item) return false;
item.click();
return true;
`;

const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);

describe("apps, permissions, skills and custom servers", () => {
  let mcp;
  let platform;
  let desktop;
  let app;
  let driver;
  const click = (name, scope) => waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`);
  const option = (name, scope) => waitFor(() => driver.execute(CLICK_OPTION, name, scope), `the option "${name}"`);
  const menuItem = (name) => waitFor(() => driver.execute(CLICK_MENU_ITEM, name), `the menu item "${name}"`);
  const fill = (target, value, scope) =>
    waitFor(() => driver.execute(FILL, target, value, scope), `the field "${target}"`);
  const shows = (css, part, what, timeoutMs = 20_000) =>
    waitFor(async () => (await text(driver, css)).includes(part), what, timeoutMs);
  const shot = screenshots("access", () => driver);
  const open = async (path, css) => {
    await driver.execute(NAVIGATE, path);
    await waitFor(() => exists(driver, css), `the page ${path}`, 20_000);
  };

  before(async () => {
    mcp = await startMcpServer({
      tools: [
        { name: "createIssue", description: "Opens an issue." },
        { name: "listIssues", description: "Lists issues." },
      ],
    });
    // The platform trusts the test server's certificate.
    process.env.LUMARO_DEV_MCP_CA = mcp.caFile;
    platform = await startPlatform();
    desktop = await startDesktop({ keyring: true });
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("access"));
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
    mcp?.close();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`access ${context.name}`);
  });

  it("connects an app through the provider's page in the browser", async () => {
    await open("/apps/gmail", "[data-testid=screen-app]");
    const known = desktop.openedLinks().length;
    await click("Connect Gmail", "[data-testid=screen-app]");
    await click("Connect Gmail", "[data-testid=connect-consent]");
    const link = await waitFor(
      () =>
        desktop
          .openedLinks()
          .slice(known)
          .find((candidate) => candidate.startsWith(`${PLATFORM}/apps/connect`)),
      "the provider's page opened",
    );
    const address = new URL(link);
    assert.equal((await fetch(address)).status, 200);
    const answer = await fetch(new URL("/apps/connect", address), {
      method: "POST",
      body: new URLSearchParams({ connection: address.searchParams.get("connection"), decision: "allow" }),
    });
    assert.equal(answer.status, 200);
    await shows("[data-testid=app-accounts]", "Primary account", "the connected account", 30_000);
    await open("/apps", "[data-testid=connected-apps]");
    await shows("[data-testid=connected-apps] [data-app=gmail]", "Connected", "Gmail among the connected apps");
  });

  it("adds a permission exception that is still listed after the app restarts", async () => {
    await open("/config/permissions", "[data-testid=permissions-computer]");
    await click("Add an exception");
    const sheet = "[data-testid=exception-sheet]";
    await option("Open web pages", sheet);
    await fill("Website", "only", sheet);
    await fill("Only this website", "news.example.com", sheet);
    await click("Never", sheet);
    await click("Add exception", sheet);
    await shows("[data-testid=permissions-computer]", "Except on news.example.com", "the exception in its row");

    await app.stop();
    app = await startApp(desktop);
    driver = app.driver;
    await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace after a restart", 30_000);
    await open("/config/permissions", "[data-testid=permissions-computer]");
    await shows("[data-testid=permissions-computer]", "Except on news.example.com", "the exception after a restart");
  });

  it("adds a skill, which the composer's skill picker then offers", async () => {
    await open("/apps?tab=skills", "[data-testid=skills-directory]");
    await click("Add Trip planner");
    await shows("[data-testid=added-skills]", "Trip planner", "the skill among the added ones");
    await open("/home", COMPOSER_FIELD);
    await fill(COMPOSER_FIELD, "/trip");
    await shows("[data-testid=skill-picker]", "Trip planner", "the skill in the picker");
  });

  it("shows the skills tab and the exception sheet readably in dark", async () => {
    const shots = join(ARTIFACTS, "access");
    const appearance = async (preference) => {
      await setAppearance(driver, preference);
      await waitFor(() => exists(driver, "[data-testid=workspace]"), `the workspace, ${preference}`, 30_000);
    };
    await appearance("dark");
    await open("/apps?tab=skills", "[data-testid=skills-directory]");
    await shows("[data-testid=skills-directory]", "Trip planner", "the skills listed");
    await assertReadable(driver, shots, "skills-dark");
    await open("/config/permissions", "[data-testid=permissions-computer]");
    await click("Add an exception");
    await waitFor(() => exists(driver, "[data-testid=exception-sheet]"), "the exception sheet");
    await assertReadable(driver, shots, "exception-sheet-dark");
    await appearance("light");
  });

  it("adds a custom server and lists the tools it reports", async () => {
    await open("/apps", "[data-testid=screen-apps]");
    await click("Add");
    await menuItem("Custom connection");
    const form = "[data-testid=mcp-form]";
    await fill("Name", "tracker", form);
    await fill("Server URL", mcp.url, form);
    await click("Add server", form);
    await waitFor(() => exists(driver, "[data-testid=screen-mcp-server]"), "the server's page", 20_000);
    await waitFor(
      () => driver.execute("const tab = document.querySelectorAll('[role=tab]')[1]; tab?.click(); return !!tab;"),
      "the tools tab",
    );
    await shows("[data-testid=mcp-tools]", "Create issue", "the server's tools", 30_000);
    assert.match(await text(driver, "[data-testid=mcp-tools]"), /List issues/);
  });

  it("lists the connected app with its logo and the custom server with its switch, light and dark", async () => {
    const gmailLogo = "[data-testid=connected-apps] [data-app=gmail] img[data-testid=app-logo]";
    const trackerSwitch = "[data-testid=connected-servers] [data-server=tracker] [role=switch]";
    for (const preference of ["light", "dark"]) {
      await setAppearance(driver, preference);
      await waitFor(() => exists(driver, "[data-testid=workspace]"), "the workspace after the reload", 30_000);
      // The banner this device shows since the restart above would cover the list.
      await driver.execute(CLICK_BUTTON, "Reject all");
      await open("/apps", "[data-testid=connected-servers]");
      // The platform's logo is a data image, which the app's content policy lets load.
      await waitFor(
        () =>
          driver.execute(
            "const logo = document.querySelector(arguments[0]); return logo?.complete && logo.naturalWidth > 0",
            gmailLogo,
          ),
        "the Gmail logo loaded",
      );
      assert.equal(
        await driver.execute(
          "return document.querySelector(arguments[0])?.getAttribute('aria-checked')",
          trackerSwitch,
        ),
        "true",
      );
      await shot(`connected-${preference}`);
    }
    await setAppearance(driver, "light");
  });
});
