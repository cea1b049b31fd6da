/** Turns a remembered fact about "the user" into the second person, for English labels. */
import { cut } from "./label-subjects";

const IRREGULAR: Readonly<Record<string, string>> = { is: "are", was: "were", has: "have", does: "do", goes: "go" };

function secondPersonVerb(verb: string): string {
  const lower = verb.toLowerCase();
  const irregular = IRREGULAR[lower];
  if (irregular) return irregular;
  if (lower.endsWith("ies")) return `${lower.slice(0, -3)}y`;
  if (/(ches|shes|sses|xes|zes)$/.test(lower)) return lower.slice(0, -2);
  if (lower.endsWith("s") && !lower.endsWith("ss")) return lower.slice(0, -1);
  return lower;
}

/** "The user's dog is Rex" → "your dog is Rex"; "The user lives in Lisbon" → "you live in Lisbon"; else null. */
export function secondPerson(content: string): string | null {
  const text = content.trim();
  const possessive = /^(?:the\s+)?user's\s+(.+)$/is.exec(text);
  if (possessive) return cut(`your ${possessive[1]}`, 48);
  const subject = /^(?:the\s+)?user\s+(\S+)(.*)$/is.exec(text);
  if (subject) return cut(`you ${secondPersonVerb(subject[1]!)}${subject[2]}`, 48);
  return null;
}
