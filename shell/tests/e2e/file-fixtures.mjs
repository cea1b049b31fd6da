// Files of each kind, made from nothing but their formats, for the file view
// tests: the local platform's PDF, PNG, Word document and slide deck (the
// files its agent sends), a workbook written with SheetJS, and a zip bomb.
import { crc32 as zlibCrc32, deflateRawSync } from "node:zlib";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const WEB_MODULES = resolve(import.meta.dirname, "../../../web/node_modules");
const load = (path) => import(pathToFileURL(resolve(WEB_MODULES, path)).href);

export { docx, pdf, png, pptx } from "../../../devplatform/src/agent/officeFiles.ts";

export async function xlsx(rows) {
  const XLSX = await load("@e965/xlsx/xlsx.mjs");
  const book = XLSX.utils.book_new();
  XLSX.utils.book_append_sheet(book, XLSX.utils.aoa_to_sheet(rows), "Budget");
  return Buffer.from(XLSX.write(book, { type: "buffer", bookType: "xlsx" }));
}

/** A zip archive of one deflated entry whose content is far larger than the office views accept. */
export function zipBomb(name = "word/document.xml", inflatedMiB = 160) {
  const content = Buffer.alloc(inflatedMiB * 1024 * 1024);
  const packed = deflateRawSync(content, { level: 1 });
  const fileName = Buffer.from(name);
  const fields = (signature, extra) => {
    const head = Buffer.alloc(extra);
    head.writeUInt32LE(signature, 0);
    return head;
  };
  const local = fields(0x04034b50, 30);
  local.writeUInt16LE(20, 4);
  local.writeUInt16LE(8, 8);
  local.writeUInt32LE(zlibCrc32(content), 14);
  local.writeUInt32LE(packed.length, 18);
  local.writeUInt32LE(content.length, 22);
  local.writeUInt16LE(fileName.length, 26);
  const central = fields(0x02014b50, 46);
  central.writeUInt16LE(20, 4);
  central.writeUInt16LE(20, 6);
  central.writeUInt16LE(8, 10);
  central.writeUInt32LE(zlibCrc32(content), 16);
  central.writeUInt32LE(packed.length, 20);
  central.writeUInt32LE(content.length, 24);
  central.writeUInt16LE(fileName.length, 28);
  const directoryAt = local.length + fileName.length + packed.length;
  const end = fields(0x06054b50, 22);
  end.writeUInt16LE(1, 8);
  end.writeUInt16LE(1, 10);
  end.writeUInt32LE(central.length + fileName.length, 12);
  end.writeUInt32LE(directoryAt, 16);
  return Buffer.concat([local, fileName, packed, central, fileName, end]);
}
