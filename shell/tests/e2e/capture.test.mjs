import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { pathToFileURL } from "node:url";
import { after, afterEach, before, describe, it } from "node:test";
import { CALL } from "./bridge-call.mjs";
import { nameOwned, startApp, startDesktop, startScreenshotPortal, waitFor } from "./harness.mjs";

const REFUSED = "Screenshot cancelled or screen recording permission is unavailable.";
const NO_PROGRAM =
  "No screen capture program was found. Install gnome-screenshot, spectacle, xfce4-screenshooter, scrot or maim.";
// Two different one-pixel pictures, so that a result shows where it came from.
const PORTAL_PICTURE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);
const PROGRAM_PICTURE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=",
  "base64",
);

describe("taking a screenshot through the running app", () => {
  let desktop;
  let app;
  let portal;
  let bin;
  let screenshots;

  const capture = async () => {
    const { id, ...reply } = await app.driver.executeAsync(CALL, "capture_screenshot", {});
    assert.equal(typeof id, "number");
    return reply;
  };

  before(async () => {
    desktop = await startDesktop();
    // The app's PATH holds only the capture program a case puts there (and
    // the driver that starts the app).
    bin = join(desktop.home, "bin");
    mkdirSync(bin);
    symlinkSync("/usr/bin/WebKitWebDriver", join(bin, "WebKitWebDriver"));
    desktop.env.PATH = bin;
    screenshots = join(desktop.env.XDG_CACHE_HOME, "app.lumaro.desktop", "screenshots");

    portal = await startScreenshotPortal(desktop.env);
    app = await startApp(desktop);
    await waitFor(() => app.driver.execute("return document.querySelector('h1') !== null"), "the start screen");
  });
  after(async () => {
    await app?.stop();
    portal?.stop();
    desktop?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app.screenshotOnFailure(context.name);
  });

  describe("through the desktop portal", () => {
    const cases = [
      {
        name: "a saved picture comes back and its file stays the user's",
        answer: (file) => ({ response: 0, uri: pathToFileURL(file).href }),
        expected: { ok: true, value: [...PORTAL_PICTURE] },
      },
      {
        name: "a portal that picks its own request path is still heard",
        answer: (file) => ({
          response: 0,
          uri: pathToFileURL(file).href,
          handle: "/org/freedesktop/portal/desktop/request/1_1/older_portal",
        }),
        expected: { ok: true, value: [...PORTAL_PICTURE] },
      },
      { name: "cancelled by the user: nothing", answer: () => ({ response: 1 }), expected: { ok: true, value: null } },
      { name: "refused by the portal", answer: () => ({ response: 2 }), expected: { ok: false, error: REFUSED } },
    ];
    for (const [index, { name, answer, expected }] of cases.entries()) {
      it(name, async () => {
        // Where a desktop saves screenshots: a name with spaces, outside the app's folders.
        const pictures = join(desktop.home, "Pictures");
        mkdirSync(pictures, { recursive: true });
        const file = join(pictures, `Screenshot from 2026-01-05 14-03-0${index}.png`);
        writeFileSync(file, PORTAL_PICTURE);
        await portal.answer(answer(file));

        const reply = await capture();
        assert.deepEqual(reply, expected);
        assert.ok(existsSync(file), "the portal's picture is not the app's to delete");

        const request = portal.requests.at(-1);
        assert.equal(portal.requests.length, index + 1);
        assert.match(request.options.handle_token, /^[A-Za-z0-9_]+$/);
        assert.equal(request.options.interactive, true);
        assert.deepEqual(readdirSync(screenshots), []);
      });
    }
  });

  describe("through a capture program when no portal runs", () => {
    const cases = [
      {
        name: "the picture the program wrote comes back and its file is gone",
        run: `/usr/bin/cp 'PICTURE' "$2"`,
        expected: { ok: true, value: [...PROGRAM_PICTURE] },
      },
      { name: "ended successfully without a picture: nothing", run: "exit 0", expected: { ok: true, value: null } },
      { name: "failed without a picture", run: "exit 1", expected: { ok: false, error: REFUSED } },
    ];

    before(async () => {
      portal.stop();
      await waitFor(() => !nameOwned(desktop.env, "org.freedesktop.portal.Desktop"), "the portal to leave the bus");
    });

    for (const { name, run, expected } of cases) {
      it(name, async () => {
        const picture = join(desktop.home, "program-picture.png");
        writeFileSync(picture, PROGRAM_PICTURE);
        const argumentsFile = join(desktop.home, "capture-arguments");
        rmSync(argumentsFile, { force: true });
        writeFileSync(
          join(bin, "scrot"),
          `#!/bin/sh\nprintf '%s\\n' "$@" > '${argumentsFile}'\n${run.replace("PICTURE", picture)}\n`,
          { mode: 0o755 },
        );

        assert.deepEqual(await capture(), expected);
        const [flag, output, ...rest] = readFileSync(argumentsFile, "utf8").split("\n");
        assert.equal(flag, "--select");
        assert.ok(output.startsWith(`${screenshots}/`), output);
        assert.match(output.slice(screenshots.length + 1), /^capture-\d+\.png$/);
        assert.deepEqual(rest, [""]);
        assert.ok(!existsSync(output));
        assert.deepEqual(readdirSync(screenshots), []);
      });
    }

    it("without any capture program the text says what to install", async () => {
      rmSync(join(bin, "scrot"), { force: true });
      assert.deepEqual(await capture(), { ok: false, error: NO_PROGRAM });
    });
  });
});
