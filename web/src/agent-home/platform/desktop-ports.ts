import { captureScreenshot, startDictation } from "../desktop/capture-port";
import { openExternal } from "../desktop/external-link";
import { subscribeMenu } from "../desktop/menu-port";
import { getVersion } from "../native";
import { call } from "../native/bridge";

/** Sends a file's bytes to the shell, which saves it in the Downloads folder. */
export function saveFile(filename: string, data: Uint8Array): Promise<unknown> {
  return call("save_download", {}, { body: data, headers: { "x-filename": encodeURIComponent(filename) } });
}

/** What the desktop-independent interface may ask of the desktop. */
export const agentDesktopPorts = {
  subscribeMenu,
  getApplicationVersion: getVersion,
  openExternal,
  saveFile,
  captureScreenshot,
  startDictation,
};
