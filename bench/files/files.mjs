// The files benchmark: how long each kind of file takes to show its first
// content in the document panel of the real app, what the app's memory is
// after each, and the size of the start-up bundle next to the viewers' chunks.
// Figures only; nothing is asserted.
import { resolve } from "node:path";
import { parseArgs } from "node:util";
import { pssMiB } from "../lib/process-memory.mjs";
import { NAVIGATE, PICK_FILES } from "../../shell/tests/e2e/conversation-page.mjs";
import { docx, pdf, png, pptx, xlsx } from "../../shell/tests/e2e/file-fixtures.mjs";
import { ROOT, startApp, startDesktop, startPlatform, waitFor } from "../../shell/tests/e2e/harness.mjs";
import { newcomer, signInWithAgent } from "../../shell/tests/e2e/sign-in.mjs";
import { startupBundle } from "./startup-bundle.mjs";

const { values: options } = parseArgs({
  options: {
    runs: { type: "string", default: "3" },
    "pdf-pages": { type: "string", default: "300" },
    "sheet-rows": { type: "string", default: "5000" },
  },
});
const RUNS = Number(options.runs);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const OFFICE = "application/vnd.openxmlformats-officedocument";
const UPLOAD_BATCH = 4;

// Clicks the Library's "Open <name>" button, then resolves with the
// milliseconds until the first animation frame in which the view's content is
// in the document: the element `css` passes the check `check` (the page's
// policy allows no code made from text, so the checks are named).
const TIME_TO_CONTENT = `
const [name, { css, check, wanted }, done] = arguments;
const checks = {
  drawn: (element) => element.width > 0,
  loaded: (element) => element.complete === true,
  text: (element) => element.textContent.includes(wanted),
};
const shown = () => {
  const element = document.querySelector(css);
  return element !== null && checks[check](element);
};
const button = [...document.querySelectorAll("button")].find((each) => each.getAttribute("aria-label") === "Open " + name);
const start = performance.now();
button.click();
const poll = () => {
  if (shown()) return done(performance.now() - start);
  if (performance.now() - start > 60000) return done(-1);
  requestAnimationFrame(poll);
};
requestAnimationFrame(poll);
`;

const text = (css, wanted) => ({ css, check: "text", wanted });

/** The files, made here, and what shows that each one's first content is on screen. */
async function kinds() {
  const rows = Array.from({ length: Number(options["sheet-rows"]) }, (_, i) => [`Row ${i + 1}`, i * 3, i % 7]);
  const code = Array.from({ length: 2000 }, (_, i) => `def line_${i}(value):\n    return value + ${i}\n`).join("");
  const slides = Array.from({ length: 20 }, (_, i) => ({ title: `Slide ${i + 1}`, text: `Point ${i + 1}` }));
  const paragraphs = Array.from({ length: 400 }, (_, i) => `Paragraph ${i + 1} of the long letter.`);
  return [
    {
      name: `book-${options["pdf-pages"]}.pdf`,
      type: "application/pdf",
      bytes: pdf(Number(options["pdf-pages"])),
      shown: { css: "[data-testid=pdf-page]", check: "drawn" },
    },
    {
      name: `sheet-${rows.length}.xlsx`,
      type: `${OFFICE}.spreadsheetml.sheet`,
      bytes: await xlsx([["Name", "Value", "Group"], ...rows]),
      shown: text("[data-testid=sheet-grid]", "Row 1"),
    },
    {
      name: "letter.docx",
      type: `${OFFICE}.wordprocessingml.document`,
      bytes: docx(paragraphs),
      shown: text("[data-testid=document-view]", "Paragraph 1 "),
    },
    {
      name: "deck.pptx",
      type: `${OFFICE}.presentationml.presentation`,
      bytes: pptx(slides),
      shown: text("[data-testid=presentation-view]", "Slide 1"),
    },
    {
      name: "photo.png",
      type: "image/png",
      bytes: png(2400, 1600),
      shown: { css: "[data-testid=document-viewer] img", check: "loaded" },
    },
    {
      name: "lines.py",
      type: "text/x-python",
      bytes: Buffer.from(code),
      // Past the colouring limit: the file shows as plain text.
      shown: text("[data-testid=text-view]", "def line_0"),
    },
  ];
}

async function measure() {
  const platform = await startPlatform();
  const desktop = await startDesktop({ keyring: true });
  const app = await startApp(desktop);
  const driver = app.driver;
  try {
    await signInWithAgent(desktop, driver, newcomer("files-bench"));
    await driver.execute(NAVIGATE, "/library");
    const files = await kinds();
    const upload = files.map(({ name, type, bytes }) => ({
      name,
      type,
      base64: Buffer.from(bytes).toString("base64"),
    }));
    // The Library refuses more than four files at once, as a message does.
    for (let at = 0; at < upload.length; at += UPLOAD_BATCH) {
      const batch = upload.slice(at, at + UPLOAD_BATCH);
      await waitFor(() => driver.execute(PICK_FILES, batch), "the Upload button", 20_000);
      await waitFor(
        () =>
          driver
            .execute("return document.querySelectorAll('[data-testid=library-file]').length")
            .then((n) => n === at + batch.length),
        "the uploads",
        120_000,
      );
    }
    const baseline = pssMiB(app.pid);
    const results = [];
    for (const kind of files) {
      const times = [];
      for (let run = 0; run < RUNS; run++) {
        // Each run opens the file afresh: another file first, so the panel's view is replaced.
        const other = files.find((each) => each !== kind);
        await driver.executeAsync(TIME_TO_CONTENT, other.name, other.shown);
        times.push(await driver.executeAsync(TIME_TO_CONTENT, kind.name, kind.shown));
      }
      results.push({ name: kind.name, size: kind.bytes.length, ms: median(times), all: times, pss: pssMiB(app.pid) });
      console.error(`${kind.name}: ${times.map((t) => t.toFixed(0)).join(", ")} ms`);
    }
    return { baseline, results };
  } finally {
    await app.stop();
    desktop.stop();
    platform.stop();
  }
}

const { baseline, results } = await measure();
console.log(`time to first drawn content, median of ${RUNS} opens (-1: not shown within 60 s)\n`);
console.log("file                      size KiB   first content ms   app PSS after, MiB");
for (const { name, size, ms, pss } of results)
  console.log(
    `${name.padEnd(26)}${(size / 1024).toFixed(0).padStart(8)}${ms.toFixed(0).padStart(19)}${pss.toFixed(1).padStart(21)}`,
  );
console.log(`\napp PSS with the Library open, before any file: ${baseline.toFixed(1)} MiB`);

const bundle = startupBundle(resolve(ROOT, "frontend/application"));
console.log(
  `\nstart-up load: ${bundle.files.length} files, ${(bundle.raw / 1024).toFixed(1)} KiB (${(bundle.gzip / 1024).toFixed(1)} KiB gzip)`,
);
for (const chunk of bundle.viewerChunks)
  console.log(`  ${chunk.file}: ${chunk.libraries.join(", ")}${chunk.inStartup ? "  <- in the start-up load" : ""}`);
