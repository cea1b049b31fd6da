import { invoke } from "../native";

/** Replaces every failure of the secure session store. */
export class SessionStorageError extends Error {
  constructor() {
    super("Secure session storage is unavailable.");
    this.name = "SessionStorageError";
  }
}

export interface SessionStorage {
  getItem(key: string): Promise<string | null>;
  setItem(key: string, value: string): Promise<void>;
  removeItem(key: string): Promise<void>;
}

type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;

async function guarded<T>(call: () => Promise<T>): Promise<T> {
  try {
    return await call();
  } catch {
    throw new SessionStorageError();
  }
}

/** The sign-in session's storage, kept in the system's secret store by the shell. */
export function createSessionStorage(send: Invoke = invoke): SessionStorage {
  return {
    getItem: (key) => guarded(async () => (await send("read_auth_session", { key })) as string | null),
    setItem: (key, value) => guarded(async () => void (await send("write_auth_session", { key, value }))),
    removeItem: (key) => guarded(async () => void (await send("remove_auth_session", { key }))),
  };
}
