import { labelSegments } from "../../lib/chat/inline-code";

/** A step's wording, with the parts between backquotes as inline code. */
export function LabelText({ text }: { text: string }) {
  return (
    <>
      {labelSegments(text).map((segment, index) =>
        segment.code ? (
          <code key={index} className="rounded bg-muted px-1 font-mono text-[0.9em]">
            {segment.text}
          </code>
        ) : (
          <span key={index}>{segment.text}</span>
        ),
      )}
    </>
  );
}
