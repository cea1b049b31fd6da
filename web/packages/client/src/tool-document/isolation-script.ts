/**
 * Runs first in a tool's document: takes away peer connections, the one way
 * out of the document that its policy alone does not close everywhere.
 * Self-contained: it is written into the document as its own source text.
 */
export function isolateTool(win: Window): void {
  for (const name of ["RTCPeerConnection", "webkitRTCPeerConnection"]) {
    try {
      Object.defineProperty(win, name, { value: undefined, writable: false, configurable: false });
    } catch {
      // already locked by the engine: nothing to take away
    }
  }
}
