/**
 * The office parsers that can leave the page's thread run in workers of their
 * own, given up after a while; where no worker can be made (tests) they run here.
 */
import type { SheetGrid } from "./workbook";
import { runInWorker } from "./worker-task";

export const OFFICE_PARSE_TIMEOUT_MS = 20_000;

const canUseWorkers = () => typeof Worker === "function";

export async function parseWorkbook(bytes: Uint8Array): Promise<SheetGrid[]> {
  if (!canUseWorkers()) return (await import("./workbook")).readWorkbook(bytes);
  const create = () => new Worker(new URL("./workbook.worker.ts", import.meta.url), { type: "module" });
  return runInWorker<Uint8Array, SheetGrid[]>(create, bytes, OFFICE_PARSE_TIMEOUT_MS);
}

/** Resolves when an office archive is safe to hand to a renderer on the page's thread. */
export async function checkOfficeArchive(bytes: Uint8Array): Promise<void> {
  if (!canUseWorkers()) return (await import("./zip-guard")).checkZip(bytes);
  const create = () => new Worker(new URL("./zip-guard.worker.ts", import.meta.url), { type: "module" });
  return runInWorker<Uint8Array, void>(create, bytes, OFFICE_PARSE_TIMEOUT_MS);
}
