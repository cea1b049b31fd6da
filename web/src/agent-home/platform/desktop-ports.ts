import { useDesktopAppearance } from "../appearance";
import { captureScreenshot, startDictation } from "../desktop/capture-port";
import { openExternal } from "../desktop/external-link";
import { subscribeMenu } from "../desktop/menu-port";
import { getVersion } from "../native";
import { call } from "../native/bridge";
import { InteractiveTools, type ToolBounds, type ToolStateHandler } from "./interactive-tools";

/** Sends a file's bytes to the shell, which saves it in the Downloads folder. */
export function saveFile(filename: string, data: Uint8Array): Promise<unknown> {
  return call("save_download", {}, { body: data, headers: { "x-filename": encodeURIComponent(filename) } });
}

/** Mirrors the agent's paused state into the native Agent menu. */
export async function setAgentPaused(paused: boolean): Promise<void> {
  await call("set_agent_paused", { paused });
}

const interactiveTools = new InteractiveTools();

/** What the desktop-independent interface may ask of the desktop. */
export const agentDesktopPorts = {
  subscribeMenu,
  getApplicationVersion: getVersion,
  useAppearance: useDesktopAppearance,
  openExternal,
  saveFile,
  captureScreenshot,
  startDictation,
  setAgentPaused,
  mountInteractiveTool: (
    document: string,
    bounds: ToolBounds,
    handler?: ToolStateHandler,
    channel?: string,
    onEscape?: () => void,
  ) => interactiveTools.mount(document, bounds, handler, channel, onEscape),
  updateInteractiveTool: (label: string, bounds: ToolBounds) => interactiveTools.update(label, bounds),
  unmountInteractiveTool: (label: string) => interactiveTools.unmount(label),
};

export type AgentDesktopPorts = typeof agentDesktopPorts;
