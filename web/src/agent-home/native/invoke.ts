import { call } from "./bridge";

/**
 * Invokes a native command. Settles with its JSON result, or rejects with the
 * shell's error text as a plain string (not an Error).
 */
export function invoke<T = unknown>(command: string, args?: Record<string, unknown>): Promise<T> {
  return call<T>(command, args);
}
