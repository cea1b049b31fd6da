import { createContext, useContext } from "react";

/** What every gate screen shows besides its own content: the version, and a failed menu subscription. */
export interface GateFrameValue {
  readonly version: string | null;
  readonly menuError: string | null;
}

export const GateFrameContext = createContext<GateFrameValue>({ version: null, menuError: null });

export const useGateFrame = () => useContext(GateFrameContext);
