import { isolateTool } from "./isolation-script";
import { CONTAINER_POLICY, NATIVE_CONTAINER_POLICY, PREVIEW_POLICY, TOOL_POLICY } from "./policies";
import { relayToolState } from "./relay-script";
import { installToolState } from "./state-script";

/** Where a tool's app data goes: its channel, over the shell's tool scheme. */
export interface ToolBridge {
  readonly channel: string;
  readonly transport: "native";
}

const CONTAINER_STYLE =
  "<style>html,body,iframe{width:100%;height:100%;margin:0;border:0;display:block}body{overflow:hidden;background:white}</style>";

/** Text safe inside a double-quoted attribute. */
export function escapeAttribute(value: string): string {
  return value.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/** A value written into a script: JSON that cannot close the script element. */
function scriptValue(value: unknown): string {
  return JSON.stringify(value).replace(/</g, "\\u003c");
}

/** A script element that runs a self-contained function with the given arguments and the window. */
function callScript(run: (...args: never[]) => void, ...args: unknown[]): string {
  const values = [...args.map(scriptValue), "window"].join(",");
  return `<script>(${run.toString()})(${values});</script>`;
}

function head(policy: string, extra = ""): string {
  return (
    `<head><meta http-equiv="Content-Security-Policy" content="${escapeAttribute(policy)}">` +
    '<meta name="referrer" content="no-referrer">' +
    '<meta name="viewport" content="width=device-width,initial-scale=1">' +
    `${extra}</head>`
  );
}

/**
 * The document a tool surface loads: a container holding the relay and one
 * frame, sandboxed to scripts only, whose inline document is the agent's
 * HTML under a strict policy with the isolation and app data scripts first.
 */
export function toolDocument(source: string, bridge?: ToolBridge): string {
  const scripts = callScript(isolateTool) + (bridge ? callScript(installToolState, bridge.channel) : "");
  const inner = `<!doctype html><html>${head(TOOL_POLICY, scripts)}<body>${source}</body></html>`;
  const policy = bridge?.transport === "native" ? NATIVE_CONTAINER_POLICY : CONTAINER_POLICY;
  const relay = bridge ? callScript(relayToolState, bridge.channel) : "";
  const frame =
    '<iframe title="Interactive tool content" sandbox="allow-scripts" referrerpolicy="no-referrer" ' +
    `srcdoc="${escapeAttribute(inner)}"></iframe>`;
  return `<!doctype html><html>${head(policy, CONTAINER_STYLE)}<body>${relay}${frame}</body></html>`;
}

/** A tool's HTML as a still picture: its own styles, no script, nothing fetched. */
export function toolPreviewDocument(source: string): string {
  return `<!doctype html><html>${head(PREVIEW_POLICY)}<body>${source}</body></html>`;
}
