/**
 * A form's multipart encoding, made by the page itself. WebKit cannot read
 * the bytes of a request whose body is a FormData holding files ("Unable to
 * read form data blob"), while each file's own bytes read fine.
 */
const encoder = new TextEncoder();

/** A field or file name as browsers write it in a part's header. */
function headerName(name: string): string {
  return name.replace(/"/g, "%22").replace(/\r/g, "%0D").replace(/\n/g, "%0A");
}

function randomBoundary(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return `----LumaroFormBoundary${[...bytes].map((byte) => byte.toString(16).padStart(2, "0")).join("")}`;
}

export interface EncodedForm {
  readonly body: Uint8Array<ArrayBuffer>;
  readonly contentType: string;
}

export async function encodeMultipart(form: FormData, boundary: string = randomBoundary()): Promise<EncodedForm> {
  const pieces: Uint8Array[] = [];
  for (const [name, value] of form.entries()) {
    let header = `--${boundary}\r\nContent-Disposition: form-data; name="${headerName(name)}"`;
    if (typeof value === "string") {
      pieces.push(encoder.encode(`${header}\r\n\r\n`), encoder.encode(value), encoder.encode("\r\n"));
      continue;
    }
    header += `; filename="${headerName(value.name)}"\r\nContent-Type: ${value.type || "application/octet-stream"}`;
    pieces.push(encoder.encode(`${header}\r\n\r\n`), new Uint8Array(await value.arrayBuffer()), encoder.encode("\r\n"));
  }
  pieces.push(encoder.encode(`--${boundary}--\r\n`));
  const body = new Uint8Array(pieces.reduce((total, piece) => total + piece.length, 0));
  let offset = 0;
  for (const piece of pieces) {
    body.set(piece, offset);
    offset += piece.length;
  }
  return { body, contentType: `multipart/form-data; boundary=${boundary}` };
}

/** The request's options with a form body replaced by its encoding (and its content type). */
export async function withEncodedForm(init: RequestInit | undefined): Promise<RequestInit | undefined> {
  if (!(init?.body instanceof FormData)) return init;
  const { body, contentType } = await encodeMultipart(init.body);
  const headers = new Headers(init.headers);
  headers.set("content-type", contentType);
  return { ...init, body, headers };
}
