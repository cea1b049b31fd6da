export { DRAFT_KEY, clearDraft } from "./agent-draft";
