/**
 * The agent's words as formatted text, the way its messages read: other screens that show what the agent
 * wrote use this, so their links are opened (or refused) by the same rule.
 */
export { Markdown as FormattedText } from "./messages/Markdown";
