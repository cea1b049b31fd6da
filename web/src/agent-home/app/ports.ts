import type { ToolStateRequest, ToolStateResponse } from "@lumaro/client";
import type { DesktopAppearanceValue } from "../appearance";
import type { MenuSubscribe } from "../desktop/application-menu";
import type { ToolBounds } from "../platform/interactive-tools";

/** The native features the application reaches through the desktop (see `agentDesktopPorts`). */
export interface DesktopPorts {
  readonly subscribeMenu: MenuSubscribe;
  getApplicationVersion(): Promise<string>;
  /** The desktop appearance hook. */
  useAppearance(): Pick<DesktopAppearanceValue, "appearance" | "preference" | "setPreference">;
  openExternal(url: string): Promise<void>;
  saveFile(filename: string, data: Uint8Array): Promise<unknown>;
  captureScreenshot(): Promise<File | undefined>;
  startDictation(): Promise<void>;
  setAgentPaused(paused: boolean): Promise<void>;
  mountInteractiveTool(
    document: string,
    bounds: ToolBounds,
    handler?: (request: ToolStateRequest) => Promise<ToolStateResponse>,
    channel?: string,
    onEscape?: () => void,
  ): Promise<string>;
  updateInteractiveTool(label: string, bounds: ToolBounds): Promise<void>;
  unmountInteractiveTool(label: string): Promise<void>;
}
