import { call } from "../native/bridge";

/**
 * The file a screen capture becomes in the composer: PNG, named after the
 * moment in ISO 8601 with every ":" turned into "-" (file managers and other
 * systems refuse ":" in names).
 */
export function screenshotFile(bytes: ArrayLike<number>, now: Date = new Date()): File {
  const name = `Screenshot ${now.toISOString().replaceAll(":", "-")}.png`;
  return new File([Uint8Array.from(bytes)], name, { type: "image/png" });
}

/** Runs the desktop's interactive capture; nothing when no picture was taken. */
export async function captureScreenshot(): Promise<File | undefined> {
  const bytes = await call<number[] | null>("capture_screenshot");
  return bytes === null ? undefined : screenshotFile(bytes);
}

/** Asks the shell to dictate into the focused field; rejects with its text. */
export async function startDictation(): Promise<void> {
  await call<null>("start_dictation");
}
