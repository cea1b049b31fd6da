import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { appendFileSync, existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, afterEach, before, describe, it } from "node:test";
import { startApp, startDesktop, waitFor } from "./harness.mjs";

// The page side of a raw-body call: the bytes travel base64-encoded with
// their headers, as the web UI's transport sends them.
const RAW_CALL = `
const [command, body, headers, done] = arguments;
const id = 1000000000 + Math.floor(Math.random() * 1000000000);
const onReply = (event) => {
  const reply = JSON.parse(event.detail);
  if (reply.id !== id) return;
  document.removeEventListener("lumaro-ipc-reply", onReply);
  done(reply);
};
document.addEventListener("lumaro-ipc-reply", onReply);
const raw = body === null ? undefined : { body, headers };
const detail = JSON.stringify({ id, cmd: command, args: {}, raw });
if (document.dispatchEvent(new CustomEvent("lumaro-ipc-call", { detail, cancelable: true }))) done({ bridge: false });
`;

describe("saving a file through the app", () => {
  let desktop;
  let app;
  let driver;
  let monitor;
  let monitored = "";
  let downloads;
  const opened = () =>
    existsSync(join(desktop.home, "opened-folders.txt"))
      ? readFileSync(join(desktop.home, "opened-folders.txt"), "utf8")
      : "";
  const save = (bytes, headers) =>
    driver.executeAsync(
      RAW_CALL,
      "save_download",
      bytes === null ? null : Buffer.from(bytes).toString("base64"),
      headers,
    );

  before(async () => {
    desktop = await startDesktop();
    // A private Downloads folder named by the user directories, and a
    // default handler for folders that records what it was asked to open.
    downloads = join(desktop.home, "Downloads");
    mkdirSync(downloads);
    writeFileSync(join(desktop.env.XDG_CONFIG_HOME, "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    const script = join(desktop.home, "open-folder.sh");
    writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${join(desktop.home, "opened-folders.txt")}'\n`, {
      mode: 0o755,
    });
    writeFileSync(
      join(desktop.env.XDG_DATA_HOME, "applications", "lumaro-test-folders.desktop"),
      `[Desktop Entry]\nType=Application\nName=Folder recorder\nExec=${script} %u\nMimeType=inode/directory;\nNoDisplay=true\n`,
    );
    appendFileSync(join(desktop.env.XDG_CONFIG_HOME, "mimeapps.list"), "inode/directory=lumaro-test-folders.desktop\n");
    // Every call to a file manager on the session bus.
    monitor = spawn("dbus-monitor", ["--session", "interface='org.freedesktop.FileManager1'"], { env: desktop.env });
    monitor.stdout.on("data", (chunk) => (monitored += chunk));
    app = await startApp(desktop);
    driver = app.driver;
    await waitFor(() => driver.execute("return document.querySelector('h1') !== null"), "the start screen");
  });
  after(async () => {
    monitor?.kill();
    await app?.stop();
    desktop?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app.screenshotOnFailure(context.name);
  });

  it("writes the bytes under a safe, numbered name and asks the file manager to show them", async () => {
    const bytes = [0, 1, 2, 127, 128, 254, 255];
    const first = await save(bytes, { "X-Filename": encodeURIComponent("../../escape me.bin") });
    assert.deepEqual(
      first,
      { id: first.id, ok: true, value: join(downloads, ".._.._escape me.bin") },
      JSON.stringify(first),
    );
    const second = await save(bytes, { "x-filename": encodeURIComponent("../../escape me.bin") });
    assert.equal(second.value, join(downloads, ".._.._escape me (1).bin"));
    assert.deepEqual([...readFileSync(first.value)], bytes);
    assert.deepEqual(readdirSync(downloads).sort(), [".._.._escape me (1).bin", ".._.._escape me.bin"]);
    assert.ok(!existsSync(join(desktop.home, "..", "escape me.bin")));

    // ShowItems went out with the file's address; no file manager owns the
    // name on this bus, so the folder is opened instead.
    const uri = pathToFileURL(first.value).href;
    await waitFor(() => monitored.includes("ShowItems") && monitored.includes(uri), "the ShowItems call");
    // GIO hands a local folder to a "%u" handler as its path.
    await waitFor(() => opened().split("\n").includes(downloads), "the opened folder");
  });

  it("refuses a call without the name or without a raw body", async () => {
    const unnamed = await save([1], {});
    assert.equal(unnamed.error, "The file arrived without its name.");
    const json = await save(null, {});
    assert.equal(json.error, "The file arrived without its content.");
  });
});
