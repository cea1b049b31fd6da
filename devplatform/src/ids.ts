import { createHash, randomBytes, randomUUID } from 'node:crypto';

/** A random identifier with a readable prefix, e.g. "chat_3f9a…". */
export function newId(prefix: string, bytes = 12): string {
  return `${prefix}_${randomBytes(bytes).toString('hex')}`;
}

export function uuid(): string {
  return randomUUID();
}

/** 32 random bytes as base64url without padding: 43 characters. */
export function randomProof(): string {
  return randomBytes(32).toString('base64url');
}

export function sha256Hex(text: string): string {
  return createHash('sha256').update(text, 'utf8').digest('hex');
}

export function sha256Base64Url(text: string): string {
  return createHash('sha256').update(text, 'utf8').digest('base64url');
}

let requestSequence = 0;

/** Message request identifiers have the form digits "-" digits. */
export function newRequestId(): string {
  requestSequence = (requestSequence + 1) % 1_000_000;
  return `${Date.now()}-${requestSequence}${randomBytes(2).readUInt16BE(0)}`;
}

export function now(): string {
  return new Date().toISOString();
}

export function isoAfter(ms: number): string {
  return new Date(Date.now() + ms).toISOString();
}
