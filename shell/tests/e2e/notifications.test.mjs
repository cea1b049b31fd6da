import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { CALL, RECORD_EVENTS } from "./bridge-call.mjs";
import { startApp, startDesktop, waitFor } from "./harness.mjs";

describe("system notifications", () => {
  let desktop;
  let app;
  let server;
  const shown = [];

  before(async () => {
    desktop = await startDesktop();
    server = spawn("/usr/bin/python3", [join(import.meta.dirname, "notification_server.py")], {
      env: desktop.env,
      stdio: ["pipe", "pipe", "inherit"],
    });
    let buffer = "";
    server.stdout.on("data", (chunk) => {
      buffer += chunk;
      for (let at = buffer.indexOf("\n"); at >= 0; at = buffer.indexOf("\n")) {
        shown.push(JSON.parse(buffer.slice(0, at)));
        buffer = buffer.slice(at + 1);
      }
    });
    await waitFor(() => shown.some((s) => s.ready), "the notification server");
    app = await startApp(desktop);
    await waitFor(() => app.driver.execute("return document.querySelector('h1') !== null"), "the start screen");
  });
  after(async () => {
    await app?.stop();
    server?.kill();
    desktop?.stop();
  });

  it("shows a notification and reports its click with its extra data", async () => {
    const driver = app.driver;
    await driver.execute(RECORD_EVENTS);
    await driver.executeAsync(CALL, "event|listen", { event: "plugin:notification:action", handler: 1 });
    assert.equal((await driver.executeAsync(CALL, "plugin:notification|is_permission_granted", {})).value, true);
    const sent = await driver.executeAsync(CALL, "plugin:notification|notify", {
      options: {
        title: "Lumaro",
        body: "Your agent has an update for you.",
        extra: { notification_id: "n1", account: "u1" },
      },
    });
    assert.equal(sent.ok, true, JSON.stringify(sent));
    const note = await waitFor(() => shown.find((s) => s.summary === "Lumaro"), "the notification");
    assert.equal(note.body, "Your agent has an update for you.");
    server.stdin.write(`${note.id}\n`);
    const clicked = await waitFor(async () => (await driver.execute("return window.__received"))[0], "the click");
    assert.deepEqual(clicked.payload, { extra: { notification_id: "n1", account: "u1" } });

    const bad = await driver.executeAsync(CALL, "plugin:notification|notify", { options: { body: 3 } });
    assert.match(bad.error, /`options`/);
  });
});
