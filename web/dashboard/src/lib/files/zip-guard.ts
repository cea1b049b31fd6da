/**
 * Office files are zip archives, and a small archive can inflate to gigabytes.
 * Before a renderer that works on the page's thread gets one, its entries are
 * inflated here, counting the bytes, and the archive is refused once the count
 * passes a limit, whatever sizes its directory claims.
 */
import JSZip from "jszip";

const MIB = 1024 * 1024;

export interface ZipLimits {
  /** Bytes of all entries together, inflated. */
  readonly maxInflatedBytes: number;
  readonly maxEntries: number;
}

export const OFFICE_ZIP_LIMITS: ZipLimits = { maxInflatedBytes: 128 * MIB, maxEntries: 10_000 };

export class ZipRefused extends Error {
  constructor(reason: string) {
    super(reason);
    this.name = "ZipRefused";
  }
}

interface InflateStream {
  on(event: "data", listener: (chunk: Uint8Array) => void): InflateStream;
  on(event: "error", listener: (error: unknown) => void): InflateStream;
  on(event: "end", listener: () => void): InflateStream;
  resume(): InflateStream;
  pause(): InflateStream;
}

function inflate(entry: JSZip.JSZipObject, count: (bytes: number) => boolean): Promise<void> {
  return new Promise((resolve, reject) => {
    const stream = (entry as unknown as { internalStream(type: "uint8array"): InflateStream }).internalStream(
      "uint8array",
    );
    stream
      .on("data", (chunk) => {
        if (count(chunk.length)) return;
        stream.pause();
        reject(new ZipRefused("The archive inflates beyond the limit."));
      })
      .on("error", reject)
      .on("end", resolve)
      .resume();
  });
}

function declaredSize(entry: JSZip.JSZipObject): number {
  const size = (entry as unknown as { _data?: { uncompressedSize?: unknown } })._data?.uncompressedSize;
  return typeof size === "number" ? size : 0;
}

/** Resolves when the archive opens and stays within the limits; rejects otherwise. */
export async function checkZip(bytes: Uint8Array, limits: ZipLimits = OFFICE_ZIP_LIMITS): Promise<void> {
  const zip = await JSZip.loadAsync(bytes, { checkCRC32: true });
  const entries = Object.values(zip.files).filter((entry) => !entry.dir);
  if (entries.length > limits.maxEntries) throw new ZipRefused("The archive has too many entries.");
  // What the directory claims is checked first, so an honest bomb is refused without inflating anything.
  const claimed = entries.reduce((sum, entry) => sum + declaredSize(entry), 0);
  if (claimed > limits.maxInflatedBytes) throw new ZipRefused("The archive inflates beyond the limit.");
  let total = 0;
  const count = (bytes: number) => {
    total += bytes;
    return total <= limits.maxInflatedBytes;
  };
  for (const entry of entries) await inflate(entry, count);
}
