import { escapeTildes } from "../../lib/goals/standing";
import { FormattedText } from "../chat/FormattedText";

/** A goal's formatted detail or plan, its tildes shown as written. */
export function GoalText({ text }: { text: string }) {
  return <FormattedText text={escapeTildes(text)} textClass="text-[13px]" />;
}
