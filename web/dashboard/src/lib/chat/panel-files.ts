/** Which files the agent sends open by themselves in the side panel. */
import { PLATFORM_CARD_MEDIA_TYPE, type Attachment } from "@lumaro/client";
import { isInteractiveAnswer } from "../files/file-kinds";

/** Interactive answers stay as cards in the thread, and platform action cards never open in the panel. */
export function opensInPanel(file: Attachment): boolean {
  return !isInteractiveAnswer(file) && file.media_type.toLowerCase() !== PLATFORM_CARD_MEDIA_TYPE;
}
