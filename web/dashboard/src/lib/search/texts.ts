/** How search results read: snippets as plain text, the found term marked in titles. */

/** A markdown snippet as one plain line: emphasis, code and heading marks and quote marks taken out. */
export function plainSnippet(markdown: string): string {
  return markdown
    .replace(/[*_`#>]/g, "")
    .replace(/\s+/g, " ")
    .trim();
}

export interface TextPiece {
  readonly text: string;
  readonly match: boolean;
}

/** A text cut where the term occurs, ignoring case and taking the term literally. */
export function highlightPieces(text: string, term: string): TextPiece[] {
  const needle = term.trim().toLowerCase();
  if (needle === "") return [{ text, match: false }];
  const haystack = text.toLowerCase();
  const pieces: TextPiece[] = [];
  let from = 0;
  for (let at = haystack.indexOf(needle); at >= 0; at = haystack.indexOf(needle, from)) {
    if (at > from) pieces.push({ text: text.slice(from, at), match: false });
    pieces.push({ text: text.slice(at, at + needle.length), match: true });
    from = at + needle.length;
  }
  if (from < text.length) pieces.push({ text: text.slice(from), match: false });
  return pieces;
}
