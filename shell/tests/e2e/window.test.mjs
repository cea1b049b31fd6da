import assert from "node:assert/strict";
import { after, afterEach, before, describe, it } from "node:test";
import { CALL, RECORD_EVENTS } from "./bridge-call.mjs";
import { activateMenu, gdbus, startApp, waitFor } from "./harness.mjs";

function menuLabels(env) {
  const groups = Array.from({ length: 16 }, (_, i) => i).join(",");
  const text = gdbus(env, "/app/lumaro/desktop/menus/menubar", "--method", "org.gtk.Menus.Start", `[${groups}]`);
  return [...text.matchAll(/'label': <'([^']*)'>/g)].map((m) => m[1]);
}

describe("menu, window, appearance and links", () => {
  let app;
  let driver;
  const call = (name, args = {}) => driver.executeAsync(CALL, name, args);

  before(async () => {
    app = await startApp();
    driver = app.driver;
    await waitFor(() => driver.execute("return document.querySelector('h1') !== null"), "the start screen");
    await driver.execute(RECORD_EVENTS);
    const listening = await call("event|listen", { event: "lumaro-menu-action", handler: 1 });
    assert.equal(listening.ok, true);
    await call("event|listen", { event: "lumaro-appearance-changed", handler: 2 });
  });
  after(async () => app?.stop());
  afterEach(async (context) => {
    if (context.failed) await app.screenshotOnFailure(context.name);
  });

  const received = (event) => driver.execute("return window.__received.filter((d) => d.event === arguments[0])", event);

  it("opens at the default size with the page 1040 px wide", async () => {
    // The window's frame, where no compositor draws shadows, comes on top of the content's size.
    assert.equal(await driver.execute("return innerWidth"), 1040);
  });

  it("turns the application's own menu items into lumaro-menu-action events", async () => {
    for (const action of ["settings", "about", "pause", "new-side-chat", "search"]) {
      activateMenu(app.desktop.env, action);
    }
    const events = await waitFor(async () => {
      const got = await received("lumaro-menu-action");
      return got.length === 5 && got;
    }, "five menu actions");
    assert.deepEqual(
      events.map((e) => e.payload.action),
      ["settings", "about", "pause", "new-side-chat", "search"],
    );
  });

  it("offers the four menus, with the update item disabled in a build without an updater", () => {
    const labels = menuLabels(app.desktop.env);
    for (const label of [
      "Lumaro",
      "Agent",
      "Edit",
      "Window",
      "About Lumaro",
      "Settings…",
      "Quit",
      "Pause Agent",
      "New Side Chat",
      "Search",
      "Copy",
      "Close Window",
    ]) {
      assert.ok(labels.includes(label), `${label} in ${labels}`);
    }
    const actions = gdbus(app.desktop.env, "/app/lumaro/desktop", "--method", "org.gtk.Actions.DescribeAll");
    assert.match(actions, /'menu-updates': \(false,/);
    assert.match(actions, /'menu-pause': \(true,/);
  });

  it("keeps the pause item's text in step with set_agent_paused and checks its argument first", async () => {
    for (const [paused, label] of [
      [true, "Resume Agent"],
      [true, "Resume Agent"],
      [false, "Pause Agent"],
    ]) {
      const reply = await call("set_agent_paused", { paused });
      assert.equal(reply.ok, true, JSON.stringify(reply));
      assert.ok(menuLabels(app.desktop.env).includes(label), label);
    }
    for (const args of [{}, { paused: "yes" }]) {
      const reply = await call("set_agent_paused", args);
      assert.equal(reply.ok, false);
      assert.match(reply.error, /`paused`.*set_agent_paused/);
    }
    assert.ok(menuLabels(app.desktop.env).includes("Pause Agent"));
  });

  it("forces the appearance, reports it, and the page's prefers-color-scheme follows", async () => {
    const dark = await call("set_native_appearance", { preference: "dark" });
    assert.deepEqual(dark, { id: dark.id, ok: true, value: { applicationDark: true } });
    await waitFor(() => driver.execute("return matchMedia('(prefers-color-scheme: dark)').matches"), "a dark page");
    const changed = await waitFor(async () => (await received("lumaro-appearance-changed")).at(-1), "the change event");
    assert.deepEqual(changed.payload, { applicationDark: true });

    const light = await call("set_native_appearance", { preference: "light" });
    assert.equal(light.value.applicationDark, false);
    await waitFor(() => driver.execute("return matchMedia('(prefers-color-scheme: light)').matches"), "a light page");

    for (const preference of ["Dark", "sepia"]) {
      const reply = await call("set_native_appearance", { preference });
      assert.equal(reply.error, `Unsupported appearance: ${preference}`);
    }
  });

  it("hands http, https and mailto links to the desktop in normalised form and refuses the rest", async () => {
    for (const url of ["file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/x", "not a url"]) {
      const reply = await call("open_external", { url });
      assert.equal(reply.error, "This link cannot be opened.", url);
    }
    for (const url of ["HTTPS://Example.COM/a b?q=1", "mailto:someone@example.com"]) {
      const reply = await call("open_external", { url });
      assert.equal(reply.ok, true, JSON.stringify(reply));
    }
    const links = await waitFor(() => app.desktop.openedLinks().length === 2 && app.desktop.openedLinks(), "two links");
    assert.deepEqual(links.sort(), ["https://example.com/a%20b?q=1", "mailto:someone@example.com"]);
  });

  it("refuses unknown window actions and toggles maximize back to the same size", async () => {
    for (const action of ["ToggleMaximize", "fly"]) {
      const reply = await call("window_action", { action });
      assert.equal(reply.error, `Unsupported window action: ${action}`);
    }
    const size = () => driver.execute("return [window.outerWidth, window.outerHeight]");
    const before = await size();
    assert.equal((await call("window_action", { action: "toggleMaximize" })).ok, true);
    assert.equal((await call("window_action", { action: "toggleMaximize" })).ok, true);
    await waitFor(async () => JSON.stringify(await size()) === JSON.stringify(before), "the original size");
  });
});
