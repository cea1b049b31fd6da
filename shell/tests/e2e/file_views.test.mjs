// Files in the real app against the local platform: files of each kind, made
// by the test, are uploaded from the Library (one of 9 MiB) and open in the
// side panel's document panel; the download saves under Downloads without
// overwriting; the Library finds, renames and deletes a file; and damaged
// files show their error state while the app stays responsive; files the agent
// sends, slides among them, open from its reply, whose cards show the first
// page or slide of office documents. A screenshot of each view is kept under
// artifacts/e2e/file-views.
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, afterEach, before, describe, it } from "node:test";
import { CLICK_BUTTON, COMPOSER_FIELD, NAVIGATE, PICK_FILES, SEND_MESSAGE } from "./conversation-page.mjs";
import { docx, pdf, png, xlsx, zipBomb } from "./file-fixtures.mjs";
import { ARTIFACTS, startApp, startDesktop, startPlatform, waitFor } from "./harness.mjs";
import { newcomer, signInWithAgent } from "./sign-in.mjs";

const SHOTS = join(ARTIFACTS, "file-views");
const MIB = 1024 * 1024;

// Sets a field's value as typing would.
const TYPE_INTO = `
const field = document.querySelector(arguments[0]);
if (!field) return false;
const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
setter.call(field, arguments[1]);
field.dispatchEvent(new Event("input", { bubbles: true }));
return true;
`;

// Whether the first drawn PDF page has any pixel that is not white.
const PDF_PAINTED = `
const canvas = document.querySelector("[data-testid=pdf-page]");
if (!canvas || canvas.width === 0) return false;
const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
for (let i = 0; i < data.length; i += 4) if (data[i] < 200 && data[i + 2] > 150) return true;
return false;
`;

// How far the Library's frame scrolls sideways, and which of its controls and
// files cross the page's right padding.
const LIBRARY_OVERFLOW = `
const frame = document.querySelector("[data-testid=routed-screen]");
const page = document.querySelector("[data-testid=library-screen]");
const frameEdge = frame.getBoundingClientRect().left + frame.clientWidth - parseFloat(getComputedStyle(frame).paddingRight);
const edge = frameEdge - parseFloat(getComputedStyle(page).paddingRight);
const crossing = [...page.querySelectorAll("input, select, button, li")]
  .filter((each) => each.getBoundingClientRect().right > edge + 0.5)
  .map((each) => each.getAttribute("aria-label") ?? each.textContent.trim());
return { sideways: frame.scrollWidth - frame.clientWidth, crossing };
`;

// Whether the Library's cards of a PDF, a picture and a Word document have drawn their thumbnails.
const LIBRARY_THUMBNAILS = `
const cards = [...document.querySelectorAll("[data-testid=library-file]")];
const thumbnail = (name, css) =>
  cards.find((each) => each.textContent.includes(name))?.querySelector("[data-testid=file-thumbnail] " + css);
return thumbnail("report.pdf", "canvas")?.width > 0 && thumbnail("swatch.png", "img")?.complete === true &&
  (thumbnail("letter.docx", "[data-testid=office-thumbnail]")?.textContent.includes("in bloom") ?? false);
`;

// The file cards of the newest reply: its buttons that name a file and its size.
const REPLY_CARDS = `
const replies = document.querySelectorAll("[data-message-id] [data-role=assistant]");
return [...(replies[replies.length - 1]?.querySelectorAll("button") ?? [])].filter((button) => button.querySelector("span span"));
`;
const REPLY_FILE_CARDS = `${REPLY_CARDS.replace("return ", "const cards = ")}
return cards.map((card) => card.querySelector("span span").textContent);`;
// Opens the file card of the given title in the newest reply.
const OPEN_REPLY_FILE = `${REPLY_CARDS.replace("return ", "const cards = ")}
const card = cards.find((each) => each.querySelector("span span").textContent === arguments[0]);
card?.click();
return card !== undefined;`;

const A4_PAGE =
  '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/></w:sectPr>';
// Whether the document's page begins left of where its scrolling view can reach.
const PAGE_CUT_OFF = `
  const view = document.querySelector("[data-testid=document-view]");
  const page = view?.querySelector("section.docx");
  if (!page) throw new Error("no page drawn");
  view.scrollLeft = 0;
  return page.getBoundingClientRect().left < view.getBoundingClientRect().left - 0.5;`;
const text = (driver, css) => driver.execute("return document.querySelector(arguments[0])?.textContent ?? ''", css);
const count = (driver, css) => driver.execute("return document.querySelectorAll(arguments[0]).length", css);
const upload = (name, type, bytes) => ({ name, type, base64: Buffer.from(bytes).toString("base64") });

describe("file views and the Library", () => {
  let platform;
  let desktop;
  let app;
  let driver;
  let downloads;
  const shot = async (name) => {
    mkdirSync(SHOTS, { recursive: true });
    // Let the view paint before the picture is taken.
    await driver.executeAsync(
      "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(done, 500)));",
    );
    writeFileSync(join(SHOTS, `${name}.png`), await driver.screenshot());
  };
  const click = (name, scope, timeoutMs = 20_000) =>
    waitFor(() => driver.execute(CLICK_BUTTON, name, scope), `the button "${name}"`, timeoutMs);
  const pick = (files) => waitFor(() => driver.execute(PICK_FILES, files), "the Upload button", 20_000);
  const panelText = () => text(driver, "[data-testid=document-panel]");
  const open = async (name) => {
    await click(`Open ${name}`);
    await waitFor(async () => (await text(driver, "[data-testid=document-panel] h2")) === name, `${name} in the panel`);
  };

  before(async () => {
    platform = await startPlatform();
    desktop = await startDesktop({ keyring: true });
    downloads = join(desktop.home, "Downloads");
    mkdirSync(downloads);
    writeFileSync(join(desktop.env.XDG_CONFIG_HOME, "user-dirs.dirs"), 'XDG_DOWNLOAD_DIR="$HOME/Downloads"\n');
    app = await startApp(desktop);
    driver = app.driver;
    await signInWithAgent(desktop, driver, newcomer("librarian"));
    await driver.execute("window.dispatchEvent(new CustomEvent('lumaro-navigate', { detail: '/library' }))");
    await waitFor(() => count(driver, "[data-testid=library-screen]"), "the Library", 20_000);
  });
  after(async () => {
    await app?.stop();
    desktop?.stop();
    platform?.stop();
  });
  afterEach(async (context) => {
    if (context.failed) await app?.screenshotOnFailure(`file views ${context.name}`);
  });

  it("uploads files of each kind from the Library, one of them 9 MiB", async () => {
    await pick([
      upload("report.pdf", "application/pdf", pdf(3)),
      upload("swatch.png", "image/png", png()),
      upload("total.py", "text/x-python", Buffer.from("def total(values):\n    return sum(values)\n")),
      upload(
        "budget.xlsx",
        "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
        await xlsx([
          ["Item", "Amount"],
          ["Rent", 1200],
          ["Food", 300],
        ]),
      ),
    ]);
    await waitFor(() => count(driver, "[data-testid=library-file]").then((n) => n === 4), "four files", 30_000);
    await pick([
      upload(
        "letter.docx",
        "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
        // An A4 page, wider than the side panel: the viewer must let it scroll, not cut its left side.
        await docx(["Dear reader,", "The garden is in bloom."], A4_PAGE),
      ),
      upload("recording.bin", "application/octet-stream", Buffer.alloc(9 * MIB, 7)),
    ]);
    await waitFor(() => count(driver, "[data-testid=library-file]").then((n) => n === 6), "six files", 60_000);
    assert.deepEqual(await driver.execute(LIBRARY_OVERFLOW), { sideways: 0, crossing: [] });
    await waitFor(() => driver.execute(LIBRARY_THUMBNAILS), "the thumbnails of the Library's cards", 30_000);
    await shot("library-grid");
  });

  it("opens each kind in the document panel and shows its content", async () => {
    await open("report.pdf");
    await waitFor(() => driver.execute(PDF_PAINTED), "the first PDF page to be painted", 30_000);
    assert.equal(await driver.execute("return document.querySelector('[data-testid=pdf-view]').dataset.pages"), "3");
    await shot("pdf");

    await open("swatch.png");
    await waitFor(
      () => driver.execute("return document.querySelector('[data-testid=document-viewer] img')?.naturalWidth === 64"),
      "the picture",
    );
    await shot("picture");

    await open("total.py");
    await waitFor(
      async () => (await text(driver, "[data-testid=code-view]")).includes("return sum(values)"),
      "the code",
    );
    await shot("code");

    await open("budget.xlsx");
    await waitFor(async () => (await text(driver, "[data-testid=sheet-grid]")).includes("Rent"), "the sheet", 30_000);
    await shot("workbook");

    await open("letter.docx");
    await waitFor(
      async () => (await text(driver, "[data-testid=document-view]")).includes("in bloom"),
      "the document",
      30_000,
    );
    await shot("document");
    assert.equal(await driver.execute(PAGE_CUT_OFF), false, "the page's left side is out of reach");

    await open("recording.bin");
    await waitFor(async () => (await panelText()).includes("This file can't be previewed"), "the unavailable view");
  });

  it("saves the open file under Downloads without overwriting", async () => {
    await open("total.py");
    await click("Download total.py", "[data-testid=document-panel] header");
    await waitFor(() => existsSync(join(downloads, "total.py")), "the first download");
    await click("Download total.py", "[data-testid=document-panel] header");
    await waitFor(() => existsSync(join(downloads, "total (1).py")), "the second download");
    assert.deepEqual(readdirSync(downloads).sort(), ["total (1).py", "total.py"]);
  });

  it("finds, renames and deletes a file", async () => {
    await driver.execute(TYPE_INTO, "[data-testid=library-screen] input[type=search]", "budget");
    await waitFor(() => count(driver, "[data-testid=library-file]").then((n) => n === 1), "only the budget");
    await click("More for budget.xlsx");
    await waitFor(
      () =>
        driver.execute(
          "const item = [...document.querySelectorAll('[role=menuitem]')].find((each) => each.textContent === 'Rename'); item?.click(); return !!item;",
        ),
      "the Rename item",
    );
    await waitFor(() => driver.execute(TYPE_INTO, "[role=dialog] input", "Household budget"), "the rename field");
    await click("Save", "[role=dialog]");
    await waitFor(
      async () => (await text(driver, "[data-testid=library-files]")).includes("Household budget"),
      "the new name",
    );

    await click("More for Household budget");
    await waitFor(
      () =>
        driver.execute(
          "const item = [...document.querySelectorAll('[role=menuitem]')].find((each) => each.textContent === 'Delete'); item?.click(); return !!item;",
        ),
      "the Delete item",
    );
    await waitFor(
      async () => (await text(driver, "[role=alertdialog]")).includes("It's in your main conversation"),
      "where the file is used",
    );
    await click("Delete", "[role=alertdialog]");
    await waitFor(
      async () => (await text(driver, "[data-testid=library-screen]")).includes("No matching files"),
      "the file gone",
    );
    await driver.execute(TYPE_INTO, "[data-testid=library-screen] input[type=search]", "");
    await waitFor(() => count(driver, "[data-testid=library-file]").then((n) => n === 5), "the other files");
  });

  const damaged = [
    ["a truncated PDF", "cut.pdf", "application/pdf", () => pdf(2).subarray(0, 120), "This PDF couldn't be shown"],
    [
      "a truncated workbook",
      "cut.xlsx",
      "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
      async () => (await xlsx([["a", 1]])).subarray(0, 900),
      "This workbook couldn't be shown",
    ],
    [
      "a zip bomb posing as a document",
      "bomb.docx",
      "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
      async () => zipBomb(),
      "This document couldn't be shown",
    ],
  ];
  for (const [damage, name, type, make, failure] of damaged) {
    it(`shows ${damage} as its error state and stays responsive`, async () => {
      await pick([upload(name, type, await make())]);
      await open(name);
      await waitFor(async () => (await panelText()).includes(failure), failure, 20_000);
      assert.ok(await driver.execute("return document.querySelector('[data-testid=library-screen]') !== null"));
      await shot(`damaged-${name}`);
    });
  }

  it("opens the files the agent sends from its reply, slides among them", async () => {
    await driver.execute(NAVIGATE, "/home");
    await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, "Send me the documents"), "the composer", 20_000);
    const cards = () => driver.execute(REPLY_FILE_CARDS);
    await waitFor(async () => (await cards()).length === 6, "the reply's six file cards", 40_000);
    assert.deepEqual(await cards(), ["Report", "Letter", "Plan", "Budget", "Swatch", "Total"]);
    await shot("reply-files");

    const openFromReply = async (title) => {
      await waitFor(() => driver.execute(OPEN_REPLY_FILE, title), `the card of ${title}`);
      await waitFor(
        async () => (await text(driver, "[data-testid=document-panel] h2")) === title,
        `${title} in the panel`,
      );
    };
    const shows = [
      ["Report", () => driver.execute(PDF_PAINTED)],
      ["Letter", async () => (await text(driver, "[data-testid=document-view]")).includes("in bloom")],
      ["Budget", async () => (await text(driver, "[data-testid=sheet-grid]")).includes("Rent")],
      [
        "Swatch",
        () => driver.execute("return document.querySelector('[data-testid=document-viewer] img')?.naturalWidth === 64"),
      ],
      ["Total", async () => (await text(driver, "[data-testid=code-view]")).includes("return sum(values)")],
      ["Plan", async () => (await text(driver, "[data-testid=presentation-view]")).includes("Spring plan")],
    ];
    for (const [title, shown] of shows) {
      await openFromReply(title);
      await waitFor(shown, `the content of ${title}`, 30_000);
    }
    await waitFor(
      async () => (await text(driver, "[data-testid=slide-position]")) === "Slide 1 of 2",
      "the deck ready",
    );
    await shot("slides");
    await click("Next slide", "[data-testid=presentation-view]");
    await waitFor(
      async () => (await text(driver, "[data-testid=presentation-view]")).includes("Summer plan"),
      "the second slide",
    );
    await waitFor(async () => (await text(driver, "[data-testid=slide-position]")) === "Slide 2 of 2", "slide 2 of 2");
  });

  it("draws the first page of a Word document and the first slide of a deck on their cards", async () => {
    for (const [title, shows] of [
      ["Letter", "in bloom"],
      ["Plan", "Spring plan"],
    ]) {
      await driver.execute(
        `${REPLY_CARDS.replace("return ", "const cards = ")}
        cards.find((each) => each.querySelector("span span").textContent === arguments[0])?.scrollIntoView({ block: "center" });`,
        title,
      );
      await waitFor(
        () =>
          driver.execute(
            `${REPLY_CARDS.replace("return ", "const cards = ")}
            const card = cards.find((each) => each.querySelector("span span").textContent === arguments[0]);
            return card?.parentElement.querySelector("[data-testid=office-thumbnail]")?.textContent.includes(arguments[1]) ?? false;`,
            title,
            shows,
          ),
        `the thumbnail of ${title}`,
        30_000,
      );
    }
    await shot("office-thumbnails");
  });
});
