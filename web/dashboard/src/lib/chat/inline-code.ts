/** Labels mark code between backquotes; views show those pieces as inline code. */

export interface LabelSegment {
  readonly text: string;
  readonly code: boolean;
}

/** "Ran `ls -la` twice" → "Ran ", code "ls -la", " twice". An unpaired backquote stays as text. */
export function labelSegments(label: string): LabelSegment[] {
  const segments: LabelSegment[] = [];
  const pattern = /`([^`]+)`/g;
  let last = 0;
  for (const match of label.matchAll(pattern)) {
    if (match.index > last) segments.push({ text: label.slice(last, match.index), code: false });
    segments.push({ text: match[1]!, code: true });
    last = match.index + match[0].length;
  }
  if (last < label.length) segments.push({ text: label.slice(last), code: false });
  return segments;
}
