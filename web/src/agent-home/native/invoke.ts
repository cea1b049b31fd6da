import { call, type RawBody } from "./bridge";

/**
 * Invokes a native command. Settles with its JSON result, or rejects with the
 * shell's error text as a plain string (not an Error). A raw body travels
 * beside the JSON arguments, for commands that take bytes.
 */
export function invoke<T = unknown>(command: string, args?: Record<string, unknown>, raw?: RawBody): Promise<T> {
  return call<T>(command, args, raw);
}
