// Tools the agent builds, in the real app against the local platform: the
// tool card opens the tool in the side panel, its surface sits over its
// placeholder, follows it as the window resizes and the panel scrolls, and
// gives way to the app's own dialog, its app data is saved on the platform and
// is back after the app restarts, a tool cannot reach the network, the
// platform, the app or another tool's data, and an earlier version of a tool
// can be restored.
// Screenshots are kept under artifacts/e2e/interactive-tools.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { DatabaseSync } from "node:sqlite";
import { isDeepStrictEqual } from "node:util";
import { after, afterEach, before, describe, it } from "node:test";
import { CALL } from "./bridge-call.mjs";
import { CLICK_BUTTON, COMPOSER_FIELD, SEND_MESSAGE } from "./conversation-page.mjs";
import { findColour, PLATFORM, screenshots, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import { newcomer, signInWithAgent } from "./sign-in.mjs";
import { clickAt, focusWindow, lumaroWindow, pressKey } from "./x-window.mjs";

// The scripted tip calculator's background, which fills its surface, and its revised version's.
const TIP_COLOUR = [255, 236, 179];
const REVISED_COLOUR = [179, 229, 252];
const MARKER_COLOUR = [0, 255, 0];
const SURFACE = "[data-testid=side-panel] [data-testid=tool-surface]";

// The apps the platform keeps: the title of each one's current version, the
// titles of its versions, oldest first, and its app data; by the current
// file's name.
function storedApps(file) {
  const db = new DatabaseSync(file, { readOnly: true });
  try {
    const files = new Map(
      db
        .prepare("SELECT id, filename, title FROM attachments")
        .all()
        .map((row) => [row.id, row]),
    );
    const apps = db
      .prepare("SELECT data FROM documents WHERE kind = 'generated-app'")
      .all()
      .map((row) => JSON.parse(row.data));
    return Object.fromEntries(
      apps.map((app) => {
        const current = files.get(app.current_attachment_id);
        const versions = app.revisions.map((revision) => files.get(revision.attachment_id).title);
        return [current.filename, { current: current.title, versions, data: app.state.data }];
      }),
    );
  } finally {
    db.close();
  }
}

// Resizes the app's main window from its bottom-right corner, as a window
// manager would, and returns the size it had.
function resizeWindow(env, { width, height }) {
  const tree = execFileSync("xwininfo", ["-root", "-tree"], { env, encoding: "utf8" });
  const [, window, oldWidth, oldHeight] = tree.match(/^\s*(0x[0-9a-f]+) "Lumaro":.*?\s(\d+)x(\d+)[+-]/m);
  const helper = join(import.meta.dirname, "x_stack.py");
  execFileSync("python3", [helper, "resize", window, String(width), String(height)], { env });
  return { width: Number(oldWidth), height: Number(oldHeight) };
}

// The placeholder's rectangle in the page, as far as the side panel shows it.
const PLACEHOLDER_RECT = `
const surface = document.querySelector(arguments[0]);
if (!surface) return null;
const box = surface.getBoundingClientRect();
const panel = surface.closest("[data-testid=side-panel]").getBoundingClientRect();
const left = Math.max(box.left, panel.left), top = Math.max(box.top, panel.top);
const right = Math.min(box.right, panel.right, innerWidth), bottom = Math.min(box.bottom, panel.bottom, innerHeight);
return { x: Math.round(left), y: Math.round(top), width: Math.round(right - left), height: Math.round(bottom - top) };
`;

// How far the element's bottom lies above the side panel's bottom, in pixels.
const PANEL_GAP_BELOW = `
const element = document.querySelector(arguments[0]);
const panel = element.closest("[data-testid=side-panel]").getBoundingClientRect();
return Math.round(panel.bottom - element.getBoundingClientRect().bottom);
`;

// Scrolls the side panel by arguments[0] pixels, after making its content
// taller than the window with a block below the tool, and returns how far it
// went; with null, takes the block away and scrolls back.
const SCROLL_PANEL = `
const panel = document.querySelector("[data-testid=side-panel]");
panel.querySelector("[data-test-filler]")?.remove();
if (arguments[0] === null) { panel.scrollTop = 0; return 0; }
const filler = panel.appendChild(document.createElement("div"));
filler.dataset.testFiller = "";
filler.style.cssText = "flex: none; height: 1000px";
const top = panel.scrollTop;
panel.scrollTop = top + arguments[0];
return panel.scrollTop - top;
`;

describe("tools the agent builds", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  const shot = screenshots("interactive-tools", () => driver);
  const call = (name, args = {}) => driver.executeAsync(CALL, name, args);
  const text = (css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
  const exists = (css) => driver.execute("return document.querySelector(arguments[0]) !== null", css);
  const click = (name, scope) =>
    waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`, 20_000);
  const send = (message) =>
    waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, message), "the composer to take a message", 20_000);
  const panelLayout = () => driver.execute("return document.querySelector('[data-testid=side-panel]').dataset.layout");
  const saveStatus = () => text("[data-testid=tool-viewer] [role=status]");
  const savedFor = (name, what, ready) =>
    waitFor(
      () => {
        const data = storedApps(platform.file)[name]?.data;
        return data && ready(data) ? data : null;
      },
      what,
      30_000,
    );
  // Where the page's origin lies on the screen: a marker surface at the page's (0, 0).
  let origin = null;
  const pageOrigin = async () => {
    if (origin) return origin;
    const marker = await call("mount_interactive_tool", {
      document: '<body style="margin:0;background:rgb(0,255,0)"></body>',
      bounds: { x: 0, y: 0, width: 10, height: 10 },
      channel: null,
    });
    assert.equal(marker.ok, true, JSON.stringify(marker));
    try {
      origin = await waitFor(() => findColour(desktop.screen(), MARKER_COLOUR), "the page's origin");
    } finally {
      await call("unmount_interactive_tool", { id: marker.value });
    }
    return origin;
  };
  // The tool's colour on the screen near its placeholder, in page coordinates, or null.
  const toolOnScreen = async (expected, colour = TIP_COLOUR) => {
    const page = await pageOrigin();
    const margin = 24;
    const found = findColour(desktop.screen(), colour, {
      x: page.x + expected.x - margin,
      y: page.y + expected.y - margin,
      width: expected.width + 2 * margin,
      height: expected.height + 2 * margin,
    });
    return found && { x: found.x - page.x, y: found.y - page.y, width: found.width, height: found.height };
  };
  // Waits until the tool's colour covers exactly the visible part of its
  // placeholder, and returns that rectangle.
  const toolOverPlaceholder = async (what, colour = TIP_COLOUR) => {
    let placeholder = null;
    await waitFor(async () => {
      placeholder = await driver.execute(PLACEHOLDER_RECT, SURFACE);
      return placeholder && isDeepStrictEqual(await toolOnScreen(placeholder, colour), placeholder);
    }, what);
    return placeholder;
  };
  const openTool = async (name) => {
    await waitFor(
      () => exists(`[data-testid=tool-card] button[aria-label="Open ${name}"]`),
      `the card of ${name}`,
      40_000,
    );
    await click(`Open ${name}`);
    await waitFor(() => exists(SURFACE), `the surface of ${name}`, 20_000);
  };

  before(async () => {
    platform = await startPlatform();
    desktop = await startDesktop({ keyring: true });
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("toolmaker"));
    await waitFor(() => exists(COMPOSER_FIELD), "the composer", 30_000);
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`interactive tools ${context.name}`);
  });

  it("opens the agent's tool from its card with the surface exactly over its placeholder, and saves its data", async () => {
    await send("Build me an app for tips");
    await openTool("Tip calculator");
    await waitFor(async () => (await saveStatus()) === "Saved", "the tool's data saved", 30_000);
    assert.deepEqual(await savedFor("tip-calculator.app.html", "the first opening saved", (d) => d.opens === 1), {
      opens: 1,
    });
    const placeholder = await toolOverPlaceholder("the tool over its placeholder");
    assert.ok(placeholder.width > 100 && placeholder.height > 100, JSON.stringify(placeholder));
    // The surface fills the panel down to the panel's padding.
    const gap = await driver.execute(PANEL_GAP_BELOW, SURFACE);
    assert.ok(gap >= 0 && gap <= 24, `${gap} px between the surface and the panel's bottom`);
    await shot("tool-open");
  });

  it("keeps the surface over its placeholder as the window resizes and the panel scrolls", async () => {
    const before = await driver.execute(PLACEHOLDER_RECT, SURFACE);
    const firstLayout = await panelLayout();
    // Wider and shorter.
    const size = resizeWindow(desktop.env, { width: 1200, height: 520 });
    try {
      const resized = await toolOverPlaceholder("the tool over its placeholder after the resize");
      assert.notDeepEqual(resized, before);
      // The panel scrolls once its content is taller than the window; the
      // surface follows its placeholder up and is cut at the panel's top.
      const moved = await driver.execute(SCROLL_PANEL, 200);
      assert.equal(moved, 200);
      const scrolled = await toolOverPlaceholder("the tool over its placeholder after the scroll");
      assert.ok(scrolled.y < resized.y && scrolled.height < resized.height, JSON.stringify({ resized, scrolled }));
      await shot("tool-scrolled");
    } finally {
      await driver.execute(SCROLL_PANEL, null);
      resizeWindow(desktop.env, size);
    }
    // Back at its first size, the panel is laid out as it was at first.
    await waitFor(async () => (await panelLayout()) === firstLayout, `the panel laid out as a ${firstLayout} again`);
    await toolOverPlaceholder("the tool over its placeholder at the first size");
  });

  it("gives the surface an empty rectangle while the leave dialog is up, and asks before a tool with unsaved data goes", async () => {
    const faults = await fetch(`${PLATFORM}/__dev/faults`, {
      method: "PUT",
      body: JSON.stringify({ statuses: [{ method: "PUT", path: "/v1/agents/apps/*/state", status: 503 }] }),
    });
    assert.equal(faults.status, 200, await faults.text());
    // A narrow window, where the panel is a sheet that the dialog lies over.
    const size = resizeWindow(desktop.env, { width: 900, height: 770 });
    try {
      await waitFor(async () => (await panelLayout()) === "sheet", "the panel laid out as a sheet");
      await click("Restart", "[data-testid=tool-viewer]");
      await waitFor(async () => (await saveStatus()) === "Not saved", "the failed save", 30_000);
      const placeholder = await toolOverPlaceholder("the tool over its placeholder in the sheet");

      await click("Close", "[data-testid=side-panel]");
      await waitFor(() => exists("[data-testid=side-panel-leave]"), "the leave dialog");
      assert.match(await text("[data-testid=side-panel-leave]"), /Leave this app\?.*Leaving discards them/);
      await waitFor(async () => (await toolOnScreen(placeholder)) === null, "the tool to give way to the dialog");
      await shot("leave-dialog");
      const dialog = await driver.execute(
        "const r = document.querySelector('[data-testid=side-panel-leave]').getBoundingClientRect(); return { x: Math.round(r.x), y: Math.round(r.y), width: Math.round(r.width), height: Math.round(r.height) };",
      );
      const page = await pageOrigin();
      const probe = {
        x: page.x + dialog.x + 12,
        y: Math.round(page.y + dialog.y + dialog.height / 2),
        width: 1,
        height: 1,
      };
      assert.equal(findColour(desktop.screen(), TIP_COLOUR, probe), null, "the dialog is drawn");

      await click("Keep open", "[data-testid=side-panel-leave]");
      await waitFor(() => toolOnScreen(placeholder), "the tool back after Keep open");
    } finally {
      resizeWindow(desktop.env, size);
    }

    await fetch(`${PLATFORM}/__dev/faults`, { method: "DELETE" });
    await click("Retry save", "[data-testid=tool-viewer]");
    await waitFor(async () => (await saveStatus()) === "Saved", "the retried save", 30_000);
    await savedFor("tip-calculator.app.html", "the second opening saved", (d) => d.opens === 2);
  });

  it("finds the tool's saved data again after the app restarts", async () => {
    await app.stop();
    app = await startApp(desktop);
    driver = app.driver;
    origin = null;
    await waitFor(() => exists(COMPOSER_FIELD), "the composer after a restart", 40_000);
    await openTool("Tip calculator");
    // The tool counts its openings in its own data: a third opening read the second.
    await savedFor("tip-calculator.app.html", "the opening after the restart saved", (d) => d.opens === 3);
    await waitFor(async () => (await saveStatus()) === "Saved", "the tool's data saved", 30_000);
  });

  it("keeps a tool from the network, the platform, the app and other tools' data", async () => {
    await send("Show me the sandbox");
    await openTool("Sandbox probe");
    const { tries } = await savedFor("sandbox-probe.app.html", "the probe's findings", (d) => d.tries !== undefined);
    await shot("sandbox-probe");
    for (const [name, outcome] of Object.entries(tries)) assert.equal(outcome, "refused", name);
    assert.ok(tries.network && tries.platform && tries.app && tries.tool1 && tries.parent, JSON.stringify(tries));
  });

  it("restores an earlier version of a tool from its versions", async () => {
    await send("Please revise the tip calculator");
    await openTool("Tip calculator (revised)");
    await waitFor(async () => (await saveStatus()) === "Saved", "the revised tool's data saved", 30_000);
    await toolOverPlaceholder("the revised tool over its placeholder", REVISED_COLOUR);
    const { opens } = storedApps(platform.file)["tip-calculator.app.html"].data;

    await click("Versions", "[data-testid=tool-viewer]");
    await waitFor(
      () => text("[data-testid=tool-versions]").then((t) => t.includes("Version 2 · Current")),
      "the versions",
    );
    await shot("tool-versions");
    await click("Restore", "[data-testid=tool-versions]");
    await click("Use this version");
    await toolOverPlaceholder("the earlier version over its placeholder", TIP_COLOUR);
    await shot("tool-restored");

    // The earlier version is current again, both versions are kept, and the
    // restored version went on counting in the same data.
    const stored = await savedFor(
      "tip-calculator.app.html",
      "the restored version's opening saved",
      (d) => d.opens === opens + 1,
    );
    assert.deepEqual(storedApps(platform.file)["tip-calculator.app.html"], {
      current: "Tip calculator",
      versions: ["Tip calculator", "Tip calculator (revised)"],
      data: stored,
    });

    // Escape typed in the tool, which leaves it alone, closes the panel as it does anywhere in the app.
    const column = await toolOverPlaceholder("the restored version over its placeholder", TIP_COLOUR);
    const page = await pageOrigin();
    focusWindow(desktop.env, lumaroWindow(desktop.env));
    clickAt(desktop.env, page.x + column.x + column.width - 12, page.y + column.y + column.height - 12);
    pressKey(desktop.env, "Escape");
    await waitFor(async () => !(await exists("[data-testid=side-panel]")), "the panel closed by Escape in the tool");
  });
});
