import { invoke } from "../native";

export const LINK_UNSUPPORTED_KEY = "desktop.link.unsupported";
const LINK_UNSUPPORTED = "This link cannot be opened.";
const ALLOWED_PROTOCOLS = new Set(["https:", "http:", "mailto:"]);

/** An error that carries the catalogue key of its message. */
export class DesktopPortError extends Error {
  constructor(
    readonly key: string,
    message: string,
  ) {
    super(message);
    this.name = "DesktopPortError";
  }
}

/** The normalised address when it may leave for the user's browser or mail program. */
export function externalAddress(url: string): string | null {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return null;
  }
  return ALLOWED_PROTOCOLS.has(parsed.protocol) ? parsed.href : null;
}

/** Opens a link in the user's browser or mail program, never inside the app. */
export async function openExternal(url: string): Promise<void> {
  const address = externalAddress(url);
  if (address === null) throw new DesktopPortError(LINK_UNSUPPORTED_KEY, LINK_UNSUPPORTED);
  await invoke("open_external", { url: address });
}
