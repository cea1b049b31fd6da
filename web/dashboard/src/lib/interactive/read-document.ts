import { t } from "@lumaro/localization";
import { parseInteractiveSpec } from "./parse-spec";
import { MAX_INTERACTIVE_BYTES, type InteractiveSpec } from "./types";

export class InteractiveReadError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "InteractiveReadError";
  }
}

/**
 * The validated document in a file's bytes. Fails on a file over the size
 * limit, invalid UTF-8, invalid JSON, or a document the schema refuses.
 */
export function readInteractiveDocument(bytes: Uint8Array): InteractiveSpec {
  if (bytes.byteLength > MAX_INTERACTIVE_BYTES) throw new InteractiveReadError(t("viewer.interactive.tooLarge"));
  let source: string;
  try {
    source = new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    throw new InteractiveReadError("The interactive answer is not valid UTF-8 text.");
  }
  let document: unknown;
  try {
    document = JSON.parse(source);
  } catch {
    throw new InteractiveReadError("The interactive answer is not valid JSON.");
  }
  return parseInteractiveSpec(document);
}
