import { agentDesktopPorts } from "../platform/desktop-ports";
import { createAgentPlatformApp } from "./AgentPlatformApp";

/** The application's root component over the desktop's own ports, built once. */
export const DesktopApp = createAgentPlatformApp(agentDesktopPorts);
