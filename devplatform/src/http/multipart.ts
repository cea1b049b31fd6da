import { problems } from './problem.ts';

export interface FilePart {
  name: string;
  filename: string | null;
  contentType: string | null;
  data: Buffer;
}

/** Splits a multipart/form-data body into its parts. Malformed bodies are validation problems. */
export function parseMultipart(body: Buffer, contentType: string | undefined): FilePart[] {
  const match = /boundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType ?? '');
  if (!contentType?.toLowerCase().startsWith('multipart/form-data') || !match) {
    throw problems.invalid('The body must be multipart/form-data with a boundary.');
  }
  const boundary = Buffer.from(`--${match[1] ?? match[2]}`);
  const parts: FilePart[] = [];
  let position = body.indexOf(boundary);
  if (position < 0) throw problems.invalid('The multipart body has no parts.');
  while (true) {
    position += boundary.length;
    if (body.subarray(position, position + 2).toString() === '--') break;
    if (body.subarray(position, position + 2).toString() !== '\r\n')
      throw problems.invalid('The multipart body is malformed.');
    position += 2;
    const headerEnd = body.indexOf('\r\n\r\n', position);
    if (headerEnd < 0) throw problems.invalid('A multipart part has no header end.');
    const headers = body.subarray(position, headerEnd).toString('utf8').split('\r\n');
    const next = body.indexOf(Buffer.concat([Buffer.from('\r\n'), boundary]), headerEnd + 4);
    if (next < 0) throw problems.invalid('The multipart body is not terminated.');
    const part: FilePart = { name: '', filename: null, contentType: null, data: body.subarray(headerEnd + 4, next) };
    for (const header of headers) {
      const [rawName, ...rest] = header.split(':');
      const value = rest.join(':').trim();
      const name = rawName!.trim().toLowerCase();
      if (name === 'content-disposition') {
        part.name = /\bname="([^"]*)"/i.exec(value)?.[1] ?? '';
        const filename = /\bfilename="([^"]*)"/i.exec(value)?.[1];
        part.filename = filename === undefined ? null : filename.replace(/%22/g, '"');
      } else if (name === 'content-type') {
        part.contentType = value;
      }
    }
    parts.push(part);
    position = next + 2;
  }
  return parts;
}
