// The start-up load of the built web UI: the files index.html names and every
// file they import statically, transitively. A chunk that is only imported
// dynamically (a viewer loaded on demand) is not part of it.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { gzipSync } from "node:zlib";

const STATIC_IMPORT = /(?:import|export)\s*(?:[\w*{}\s,$]+from\s*)?["'](\.{0,2}\/[^"']+\.js)["']/g;
// A text each viewer library's code carries, by library.
const VIEWER_LIBRARIES = {
  "PDF.js": "GlobalWorkerOptions",
  "docx-preview": "docx-wrapper",
  "pptx-preview": "pptx-preview",
  SheetJS: "SheetJS",
  Shiki: "shiki",
};

function startupFiles(dir) {
  const html = readFileSync(join(dir, "index.html"), "utf8");
  const queue = [...html.matchAll(/(?:src|href)="\/([^"]+\.(?:js|css))"/g)].map((match) => match[1]);
  const seen = new Set();
  while (queue.length > 0) {
    const file = queue.shift();
    if (seen.has(file)) continue;
    seen.add(file);
    if (!file.endsWith(".js")) continue;
    for (const [, path] of readFileSync(join(dir, file), "utf8").matchAll(STATIC_IMPORT))
      queue.push(path.replace(/^\.?\//, ""));
  }
  return [...seen];
}

/** The start-up files with their raw and gzip sizes, and which viewer libraries each chunk of the build holds. */
export function startupBundle(dir) {
  const files = startupFiles(dir).map((file) => {
    const bytes = readFileSync(join(dir, file));
    return { file, raw: bytes.length, gzip: gzipSync(bytes).length };
  });
  const viewerChunks = readdirSync(dir)
    .filter((file) => file.endsWith(".js"))
    .map((file) => {
      const text = readFileSync(join(dir, file), "utf8");
      const libraries = Object.entries(VIEWER_LIBRARIES).filter(([, marker]) => text.includes(marker));
      return { file, libraries: libraries.map(([name]) => name) };
    })
    .filter((chunk) => chunk.libraries.length > 0);
  const inStartup = new Set(files.map((each) => each.file));
  return {
    files,
    raw: files.reduce((sum, each) => sum + each.raw, 0),
    gzip: files.reduce((sum, each) => sum + each.gzip, 0),
    viewerChunks: viewerChunks.map((chunk) => ({ ...chunk, inStartup: inStartup.has(chunk.file) })),
  };
}
