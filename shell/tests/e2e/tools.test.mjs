import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { after, afterEach, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { CALL, RECORD_EVENTS } from "./bridge-call.mjs";
import { findColour, startApp, waitFor } from "./harness.mjs";
import { clickAt, focusWindow, lumaroWindow, pressKey } from "./x-window.mjs";

// A tool document that paints itself red and reports what it observes
// through its app data channel, one "set" request per report.
function reportingTool(script) {
  return `<!doctype html><html><body style="margin:0;background:rgb(255,0,0)"><script>
const channel = "probe";
const post = (request) => fetch(location.href.split("?")[0] + "/state", {
  method: "POST", headers: { "content-type": "text/plain" }, body: JSON.stringify({ channel, request }),
}).then((r) => r.json());
const report = (what, data) => post({ operation: "set", id: what, data, revision: 0 });
(async () => { ${script} })().catch((e) => report("crashed", String(e)));
</script></body></html>`;
}

describe("interactive tool surfaces", () => {
  let app;
  let driver;
  const call = (name, args = {}) => driver.executeAsync(CALL, name, args);
  const reports = () =>
    driver.execute(
      "return window.__received.filter((d) => d.event === 'lumaro-tool-state-request').map((d) => d.payload)",
    );
  const reportOf = (id) => waitFor(async () => (await reports()).find((p) => p.request.id === id), `the report ${id}`);

  before(async () => {
    app = await startApp();
    driver = app.driver;
    await waitFor(() => driver.execute("return document.querySelector('h1') !== null"), "the start screen");
    await driver.execute(RECORD_EVENTS);
    await call("event|listen", { event: "lumaro-tool-state-request", handler: 1 });
  });
  after(async () => app?.stop());
  afterEach(async (context) => {
    if (context.failed) await app.screenshotOnFailure(context.name);
  });

  it("shows a mounted tool at the requested rectangle, moves it, hides it when clipped away", async () => {
    const mounted = await call("mount_interactive_tool", {
      document: reportingTool(""),
      bounds: { x: 100, y: 120, width: 200, height: 150 },
      channel: "probe",
    });
    assert.equal(mounted.ok, true, JSON.stringify(mounted));
    const id = mounted.value;
    assert.match(id, /^interactive-tool-\d+$/);
    // A green marker at the page's origin tells where the page is on the screen.
    const marker = await call("mount_interactive_tool", {
      document: '<body style="margin:0;background:rgb(0,255,0)"></body>',
      bounds: { x: 0, y: 0, width: 10, height: 10 },
      channel: null,
    });
    const page = await waitFor(() => findColour(app.desktop.screen(), [0, 255, 0]), "the page's origin");
    assert.deepEqual([page.width, page.height], [10, 10]);
    await call("unmount_interactive_tool", { id: marker.value });
    const placed = await waitFor(() => {
      const red = findColour(app.desktop.screen(), [255, 0, 0]);
      return red && red.width === 200 && red;
    }, "the tool's colour");
    assert.deepEqual(
      { x: placed.x - page.x, y: placed.y - page.y, width: placed.width, height: placed.height },
      { x: 100, y: 120, width: 200, height: 150 },
    );

    assert.equal(
      (await call("update_interactive_tool", { id, bounds: { x: 10, y: 20, width: 50, height: 40 } })).ok,
      true,
    );
    await waitFor(() => {
      const red = findColour(app.desktop.screen(), [255, 0, 0]);
      return red && red.x - page.x === 10 && red.y - page.y === 20 && red.width === 50;
    }, "the moved tool");

    assert.equal(
      (await call("update_interactive_tool", { id, bounds: { x: 10, y: -60, width: 50, height: 40 } })).ok,
      true,
    );
    await waitFor(() => findColour(app.desktop.screen(), [255, 0, 0]) === null, "the hidden tool");

    const invalid = await call("update_interactive_tool", { id, bounds: { x: 0, y: 0, width: -1, height: 5 } });
    assert.equal(invalid.error, "The interactive tool has invalid bounds");
    assert.equal((await call("unmount_interactive_tool", { id })).ok, true);
    assert.equal((await call("unmount_interactive_tool", { id })).ok, true);
    const gone = await call("update_interactive_tool", { id, bounds: { x: 0, y: 0, width: 5, height: 5 } });
    assert.equal(gone.error, "The interactive tool is no longer mounted");
  });

  it("hands the page an Escape a tool leaves unhandled, never one it keeps", async () => {
    const env = app.desktop.env;
    const escapes = () =>
      driver.execute("return window.__received.filter((d) => d.event === 'lumaro-tool-escape').map((d) => d.payload)");
    await call("event|listen", { event: "lumaro-tool-escape", handler: 2 });
    // The tool keeps the first Escape (and turns blue to say it saw it) and leaves the rest.
    const mounted = await call("mount_interactive_tool", {
      document: `<body style="margin:0;background:rgb(255,0,0)"><script>let kept = false;
addEventListener("keydown", (e) => { if (e.key !== "Escape" || kept) return;
  kept = true; e.preventDefault(); document.body.style.background = "rgb(0,0,255)"; });</script></body>`,
      bounds: { x: 40, y: 40, width: 120, height: 120 },
      channel: null,
    });
    assert.equal(mounted.ok, true, JSON.stringify(mounted));
    try {
      const red = await waitFor(() => findColour(app.desktop.screen(), [255, 0, 0]), "the tool");
      focusWindow(env, lumaroWindow(env));
      clickAt(env, red.x + 60, red.y + 60);
      pressKey(env, "Escape");
      await waitFor(() => findColour(app.desktop.screen(), [0, 0, 255]), "the tool keeping the first Escape");
      assert.deepEqual(await escapes(), []);
      pressKey(env, "Escape");
      assert.deepEqual(
        await waitFor(async () => {
          const seen = await escapes();
          return seen.length > 0 && seen;
        }, "the second Escape on the page"),
        [{ id: mounted.value }],
      );
    } finally {
      await call("unmount_interactive_tool", { id: mounted.value });
    }
  });

  it("refuses the ninth surface and checks documents and channels first", async () => {
    const bounds = { x: 0, y: 0, width: 1, height: 1 };
    const ids = [];
    for (let i = 0; i < 8; i += 1) {
      const reply = await call("mount_interactive_tool", { document: "<p>x</p>", bounds, channel: null });
      assert.equal(reply.ok, true, JSON.stringify(reply));
      ids.push(reply.value);
    }
    const ninth = await call("mount_interactive_tool", { document: "<p>x</p>", bounds, channel: null });
    assert.equal(ninth.error, "Close an interactive tool before opening another");
    for (const id of ids) await call("unmount_interactive_tool", { id });
    for (const [args, text] of [
      [{ document: "", bounds }, "The interactive tool exceeds the document size limit"],
      [{ document: "x", bounds, channel: "" }, "The app data channel is invalid"],
      // NaN and the infinities travel as null.
      [{ document: "x", bounds: { ...bounds, x: null } }, "The interactive tool has invalid bounds"],
      [{ document: "x", bounds: { ...bounds, x: "0" } }, /`bounds`/],
    ]) {
      const reply = await call("mount_interactive_tool", args);
      assert.equal(reply.ok, false);
      assert.match(reply.error, text instanceof RegExp ? text : new RegExp(`^${text}$`));
    }
  });

  it("keeps a tool inside its own document", async () => {
    const before = readdirSync(app.desktop.home);
    const script = `
      const tries = {};
      const attempt = async (name, run) => { try { tries[name] = await run(); } catch (e) { tries[name] = "refused:" + e.name; } };
      await attempt("appOrigin", () => fetch("lumaro://localhost/index.html").then(() => "reached"));
      await attempt("ipc", () => fetch("ipc://localhost/app%7Cversion", { method: "POST" }).then(() => "reached"));
      await attempt("open", () => String(window.open("https://example.com/")));
      await attempt("camera", () => navigator.mediaDevices.getUserMedia({ video: true }).then(() => "granted"));
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob(["data"], { type: "application/octet-stream" }));
      link.download = "tool-download.bin";
      document.body.append(link);
      link.click();
      await report("tries", tries);
      location.href = "https://example.com/";
      await new Promise((r) => setTimeout(r, 700));
      location.href = location.href + "?x=1";
      await new Promise((r) => setTimeout(r, 700));
      await report("still-here", location.href);`;
    const mounted = await call("mount_interactive_tool", {
      document: reportingTool(script),
      bounds: { x: 0, y: 0, width: 100, height: 100 },
      channel: "probe",
    });
    assert.equal(mounted.ok, true, JSON.stringify(mounted));
    const tries = (await reportOf("tries")).request.data;
    assert.match(tries.appOrigin, /^refused:/);
    assert.match(tries.ipc, /^refused:/);
    assert.equal(tries.open, "null");
    assert.match(tries.camera, /^refused:/);
    const still = (await reportOf("still-here")).request.data;
    assert.equal(still, `lumaro-tool://localhost/${mounted.value}`);
    await delay(300);
    const downloads = join(app.desktop.home, "Downloads");
    assert.ok(!existsSync(downloads) || readdirSync(downloads).length === 0);
    assert.deepEqual(readdirSync(app.desktop.home).sort(), before.sort());
    await call("unmount_interactive_tool", { id: mounted.value });
  });

  it("cannot reach services on the user's own machine", async (t) => {
    const seen = [];
    const listen = (port) =>
      new Promise((done) => {
        const server = createServer((req, res) => {
          seen.push(`${req.headers.host} ${req.url}`);
          res.setHeader("access-control-allow-origin", "*");
          res.end("a local service");
        });
        server.once("error", () => done(null));
        server.listen(port, "127.0.0.1", () => done(server));
      });
    const free = await listen(0);
    const port = free.address().port;
    // Every *.localhost name is the loopback address, so the tool scheme's
    // local-host form without a port is whatever listens on port 80.
    const web = await listen(80);
    if (!web) t.diagnostic("port 80 cannot be bound here: only the free port is tried");
    try {
      const targets = {
        toolNameOnPort: `http://lumaro-tool.localhost:${port}/probe`,
        toolName: "http://lumaro-tool.localhost/probe",
        loopback: `http://127.0.0.1:${port}/probe`,
        localhost: `http://localhost:${port}/probe`,
      };
      const script = `
        const tries = {};
        for (const [name, url] of Object.entries(${JSON.stringify(targets)})) {
          try { tries[name] = await (await fetch(url)).text(); } catch (e) { tries[name] = "refused:" + e.name; }
        }
        await report("local", tries);`;
      const mounted = await call("mount_interactive_tool", {
        document: reportingTool(script),
        bounds: { x: 0, y: 0, width: 100, height: 100 },
        channel: "probe",
      });
      assert.equal(mounted.ok, true, JSON.stringify(mounted));
      const tries = (await reportOf("local")).request.data;
      for (const name of Object.keys(targets)) assert.match(tries[name], /^refused:/, name);
      assert.deepEqual(seen, []);
      await call("unmount_interactive_tool", { id: mounted.value });
    } finally {
      free.close();
      web?.close();
    }
  });

  it("carries app data requests to the page and its answers back, and answers unavailable when nobody does", async () => {
    const script = `
      const answered = await post({ operation: "get", id: "first" });
      await report("answered", answered);
      const late = await post({ operation: "get", id: "nobody-answers" });
      await report("expired", late);`;
    const mounted = await call("mount_interactive_tool", {
      document: reportingTool(script),
      bounds: { x: 0, y: 0, width: 100, height: 100 },
      channel: "probe",
    });
    const id = mounted.value;
    const request = await reportOf("first");
    assert.equal(request.surface, id);
    assert.equal(request.channel, "probe");
    const answer = { id: "first", ok: true, result: { data: { notes: ["a"] }, revision: 4 } };
    const wrong = await call("resolve_interactive_tool_state", {
      id,
      token: request.token,
      response: { ...answer, id: "other" },
    });
    assert.equal(wrong.error, "The app data response belongs to another request");
    const fromTool = await call("resolve_interactive_tool_state", { id, token: request.token, response: answer });
    assert.equal(fromTool.ok, true, JSON.stringify(fromTool));
    assert.deepEqual((await reportOf("answered")).request.data, answer);

    const expired = (await reportOf("expired")).request.data;
    assert.deepEqual(expired, {
      id: "nobody-answers",
      ok: false,
      code: "unavailable",
      message: "App data is unavailable. Try again.",
    });
    const late = await call("resolve_interactive_tool_state", {
      id,
      token: (await reportOf("nobody-answers")).token,
      response: { id: "nobody-answers", ok: false, code: "invalid", message: "late" },
    });
    assert.equal(late.ok, true);
    await call("unmount_interactive_tool", { id });
  });
});
