import { checkDocumentLimits } from "./document-limits";
import { parseBlocks } from "./parse-blocks";
import { parseInputs } from "./parse-inputs";
import type { InteractiveSpec } from "./types";
import { fail, member, object, optionalText, present, text } from "./validation";

const ROOT = "surface";

/**
 * The cleaned document of an interactive answer, or an
 * InteractiveValidationError naming the first offending value's path.
 */
export function parseInteractiveSpec(value: unknown): InteractiveSpec {
  checkDocumentLimits(value);
  const surface = object(value, ROOT, ["version", "title", "description", "fallback", "inputs", "blocks"]);
  if (surface.version !== 1) fail(member(ROOT, "version"), "1");
  const title = text(surface.title, member(ROOT, "title"));
  const description = optionalText(surface.description, member(ROOT, "description"), 1000);
  const fallback = text(surface.fallback, member(ROOT, "fallback"), 8000);
  const inputs = parseInputs(surface.inputs, member(ROOT, "inputs"));
  const kinds = new Map(inputs.map((input) => [input.id, input.kind]));
  const blocks = parseBlocks(surface.blocks, member(ROOT, "blocks"), kinds);
  return present({ version: 1 as const, title, description, fallback, inputs, blocks });
}
