import { Streamdown } from "streamdown";
import { escapeTildes } from "../../lib/goals/standing";

/** A goal's formatted detail or plan, its tildes shown as written. */
export function GoalText({ text }: { text: string }) {
  return (
    <div className="text-[13px]">
      <Streamdown>{escapeTildes(text)}</Streamdown>
    </div>
  );
}
