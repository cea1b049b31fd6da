import type { IncomingMessage } from 'node:http';
import { problems } from './problem.ts';

export const JSON_BODY_LIMIT = 1024 * 1024;

export async function readBytes(req: IncomingMessage, limit: number): Promise<Buffer> {
  const chunks: Buffer[] = [];
  let size = 0;
  for await (const chunk of req) {
    size += (chunk as Buffer).length;
    if (size > limit) throw problems.tooLarge(`The body exceeds ${limit} bytes.`);
    chunks.push(chunk as Buffer);
  }
  return Buffer.concat(chunks);
}

/** Reads a JSON body. An empty body counts as an empty object only when `emptyIsObject` is set. */
export async function readJson(req: IncomingMessage, emptyIsObject = false): Promise<unknown> {
  const bytes = await readBytes(req, JSON_BODY_LIMIT);
  const text = bytes.toString('utf8').trim();
  if (text === '') {
    if (emptyIsObject) return {};
    throw problems.invalidJson('The request body is empty.');
  }
  try {
    return JSON.parse(text);
  } catch (error) {
    throw problems.invalidJson((error as Error).message);
  }
}

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
export type JsonObject = { [key: string]: Json };

export function isObject(value: unknown): value is JsonObject {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Reads a JSON object body; anything else is a validation problem naming the root. */
export async function readObject(req: IncomingMessage, emptyIsObject = false): Promise<JsonObject> {
  const value = await readJson(req, emptyIsObject);
  if (!isObject(value)) throw problems.invalid('The request body must be a JSON object.');
  return value;
}

/** Typed member access that turns a missing or mistyped member into a validation problem naming it. */
export class Fields {
  constructor(
    private readonly source: JsonObject,
    private readonly prefix = '',
  ) {}

  private name(key: string): string {
    return this.prefix ? `${this.prefix}.${key}` : key;
  }

  has(key: string): boolean {
    return this.source[key] !== undefined;
  }

  string(key: string, options: { min?: number; max?: number; trim?: boolean; pattern?: RegExp } = {}): string {
    const value = this.source[key];
    if (value === undefined) throw problems.invalid(`"${this.name(key)}" is required.`);
    return this.checkString(key, value, options);
  }

  optionalString(
    key: string,
    options: { min?: number; max?: number; trim?: boolean; pattern?: RegExp } = {},
  ): string | undefined {
    const value = this.source[key];
    if (value === undefined) return undefined;
    return this.checkString(key, value, options);
  }

  /** A member that may be absent (undefined), null, or a string. */
  nullableString(key: string, options: { min?: number; max?: number; trim?: boolean } = {}): string | null | undefined {
    const value = this.source[key];
    if (value === undefined || value === null) return value as null | undefined;
    return this.checkString(key, value, options);
  }

  private checkString(
    key: string,
    value: Json,
    options: { min?: number; max?: number; trim?: boolean; pattern?: RegExp },
  ): string {
    if (typeof value !== 'string') throw problems.invalid(`"${this.name(key)}" must be a string.`);
    const text = options.trim ? value.trim() : value;
    const min = options.min ?? 0;
    if (text.length < min) throw problems.invalid(`"${this.name(key)}" must have at least ${min} characters.`);
    if (options.max !== undefined && text.length > options.max) {
      throw problems.invalid(`"${this.name(key)}" must have at most ${options.max} characters.`);
    }
    if (options.pattern && !options.pattern.test(text))
      throw problems.invalid(`"${this.name(key)}" has an invalid format.`);
    return text;
  }

  boolean(key: string): boolean {
    const value = this.source[key];
    if (typeof value !== 'boolean') throw problems.invalid(`"${this.name(key)}" must be a boolean.`);
    return value;
  }

  optionalBoolean(key: string): boolean | undefined {
    return this.source[key] === undefined ? undefined : this.boolean(key);
  }

  nullableBoolean(key: string): boolean | null | undefined {
    const value = this.source[key];
    if (value === undefined || value === null) return value as null | undefined;
    return this.boolean(key);
  }

  stringArray(key: string, options: { maxItems?: number; itemMin?: number } = {}): string[] | undefined {
    const value = this.source[key];
    if (value === undefined) return undefined;
    if (!Array.isArray(value)) throw problems.invalid(`"${this.name(key)}" must be an array.`);
    if (options.maxItems !== undefined && value.length > options.maxItems) {
      throw problems.invalid(`"${this.name(key)}" may hold at most ${options.maxItems} items.`);
    }
    return value.map((item, index) => {
      if (typeof item !== 'string' || item.length < (options.itemMin ?? 1)) {
        throw problems.invalid(`"${this.name(key)}[${index}]" must be a non-empty string.`);
      }
      return item;
    });
  }

  object(key: string): Fields | undefined {
    const value = this.source[key];
    if (value === undefined || value === null) return undefined;
    if (!isObject(value)) throw problems.invalid(`"${this.name(key)}" must be an object.`);
    return new Fields(value, this.name(key));
  }

  raw(key: string): Json | undefined {
    return this.source[key];
  }
}

/** Reads an integer query parameter within bounds; absent gives the fallback. */
export function queryInt(query: URLSearchParams, key: string, fallback: number, min: number, max: number): number {
  const raw = query.get(key);
  if (raw === null || raw === '') return fallback;
  if (!/^-?\d+$/.test(raw)) throw problems.invalid(`Query parameter "${key}" must be an integer.`);
  const value = Number(raw);
  if (value < min || value > max) throw problems.invalid(`Query parameter "${key}" must be between ${min} and ${max}.`);
  return value;
}

export function queryBool(query: URLSearchParams, key: string): boolean | undefined {
  const raw = query.get(key);
  if (raw === null || raw === '') return undefined;
  if (raw === 'true') return true;
  if (raw === 'false') return false;
  throw problems.invalid(`Query parameter "${key}" must be true or false.`);
}
