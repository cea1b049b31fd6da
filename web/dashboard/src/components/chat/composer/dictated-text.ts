/**
 * Dictated words after what the user typed, with one space between: a final
 * phrase joins the draft this way, and interim words are shown this way.
 */
export function joinWords(text: string, words: string): string {
  if (words === "") return text;
  return text === "" || /\s$/.test(text) ? text + words : `${text} ${words}`;
}
