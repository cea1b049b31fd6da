/** Pieces shared by both client layers: path segments, query strings and multipart bodies. */
import { WireError, identifier, integer } from "./wire/validation";

/** An identifier placed in a path: non-empty, URL-component encoded. */
export function segment(name: string, value: unknown): string {
  return encodeURIComponent(identifier(value, name));
}

export type QueryValue = string | number | boolean | null | undefined;

/** Builds "?a=1&b=2" from the defined parameters, in order; "" when none is defined. */
export function queryString(parameters: ReadonlyArray<readonly [string, QueryValue]>): string {
  const parts: string[] = [];
  for (const [name, value] of parameters) {
    if (value === undefined || value === null) continue;
    parts.push(`${encodeURIComponent(name)}=${encodeURIComponent(String(value))}`);
  }
  return parts.length > 0 ? `?${parts.join("&")}` : "";
}

/** Checks an optional numeric query parameter as an integer within bounds. */
export function boundedQuery(name: string, value: number | undefined, min: number, max: number): number | undefined {
  return value === undefined ? undefined : integer(min, max)(value, `query.${name}`);
}

export const MAX_UPLOAD_BYTES = 10 * 1024 * 1024;

export interface UploadFile {
  readonly name: string;
  readonly type: string;
  readonly data: Uint8Array | Blob;
}

const MEDIA_TYPE = /^[!#$%&'*+.^_`|~0-9A-Za-z-]+\/[!#$%&'*+.^_`|~0-9A-Za-z-]+$/;
const FORBIDDEN_NAME_CHARACTERS = /[\r\n\0]/;

export interface MultipartBody {
  readonly body: Uint8Array;
  readonly contentType: string;
}

function randomBase36(): string {
  return Math.random().toString(36).slice(2);
}

export function multipartBoundary(): string {
  return `lumaro-${Date.now().toString(36)}-${randomBase36()}${randomBase36()}`;
}

/** Checks an upload and encodes it as multipart form data with one part "file". */
export async function multipartFile(file: UploadFile, boundary = multipartBoundary()): Promise<MultipartBody> {
  const name = file.name;
  if (typeof name !== "string" || name.length < 1 || name.length > 255 || FORBIDDEN_NAME_CHARACTERS.test(name)) {
    throw new WireError("file.name", "file name of 1 to 255 characters without line breaks or NUL");
  }
  if (typeof file.type !== "string" || !MEDIA_TYPE.test(file.type)) {
    throw new WireError("file.type", "media type");
  }
  const size = file.data instanceof Uint8Array ? file.data.byteLength : file.data.size;
  if (size > MAX_UPLOAD_BYTES) throw new WireError("file.size", "at most 10 MiB");
  const data = file.data instanceof Uint8Array ? file.data : new Uint8Array(await file.data.arrayBuffer());
  const headerName = name.replace(/\\/g, "_").replace(/"/g, "%22");
  const encoder = new TextEncoder();
  const head = encoder.encode(
    `--${boundary}\r\n` +
      `Content-Disposition: form-data; name="file"; filename="${headerName}"\r\n` +
      `Content-Type: ${file.type}\r\n\r\n`,
  );
  const tail = encoder.encode(`\r\n--${boundary}--\r\n`);
  const body = new Uint8Array(head.byteLength + data.byteLength + tail.byteLength);
  body.set(head, 0);
  body.set(data, head.byteLength);
  body.set(tail, head.byteLength + data.byteLength);
  return { body, contentType: `multipart/form-data; boundary=${boundary}` };
}

/** Drops undefined members so that only the given ones are sent. */
export function defined<T extends object>(value: T): T {
  const result: Record<string, unknown> = {};
  for (const [name, member] of Object.entries(value)) if (member !== undefined) result[name] = member;
  return result as T;
}
