/** Content security policies of tool documents. */

const LOCKED = "worker-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'; webrtc 'block'";

export const TOOL_POLICY =
  "default-src 'none'; script-src 'unsafe-inline'; style-src 'unsafe-inline'; img-src data: blob:; " +
  `font-src data:; connect-src 'none'; frame-src 'none'; ${LOCKED}`;

export const CONTAINER_POLICY = TOOL_POLICY.replace("frame-src 'none'", "frame-src about:");

/** The container's policy when its relay reaches the shell's tool scheme. */
export const NATIVE_CONTAINER_POLICY = CONTAINER_POLICY.replace(
  "connect-src 'none'",
  "connect-src lumaro-tool: http://lumaro-tool.localhost",
);

export const PREVIEW_POLICY =
  "default-src 'none'; script-src 'none'; style-src 'unsafe-inline'; img-src data:; font-src data:; " +
  `connect-src 'none'; frame-src 'none'; ${LOCKED}`;
