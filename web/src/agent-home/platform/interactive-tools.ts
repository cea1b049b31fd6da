import { toolStateRequest, toolStateResponse, type ToolStateRequest, type ToolStateResponse } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { invoke as nativeInvoke, listen as nativeListen } from "../native";

/** A rectangle of the main webview in CSS pixels. */
export interface ToolBounds {
  readonly x: number;
  readonly y: number;
  readonly width: number;
  readonly height: number;
}

export type ToolStateHandler = (request: ToolStateRequest) => Promise<ToolStateResponse>;

type Invoke = (command: string, args: Record<string, unknown>) => Promise<unknown>;
type Listen = (event: string, handler: (event: { payload: unknown }) => void) => Promise<() => void>;

const nonEmpty = (value: unknown): value is string => typeof value === "string" && value !== "";

function escapeOf(payload: unknown, label: string, onEscape: () => void): void {
  if (typeof payload === "object" && payload !== null && (payload as Record<string, unknown>).id === label) onEscape();
}

/**
 * The interactive tool surfaces the shell lays over the page. A surface with
 * a handler and a channel answers its tool's app data requests: the shell
 * forwards them as "lumaro-tool-state-request" events, listened to before
 * the surface is mounted so that none is missed. A surface given `onEscape`
 * hears of an Escape its page left unhandled: the key never reaches the page
 * of the app, so the shell reports it as "lumaro-tool-escape".
 */
export class InteractiveTools {
  private readonly subscriptions = new Map<string, (() => void)[]>();

  constructor(
    private readonly invoke: Invoke = nativeInvoke,
    private readonly listen: Listen = nativeListen,
  ) {}

  private async answer(payload: unknown, channel: string, handler: ToolStateHandler): Promise<void> {
    if (typeof payload !== "object" || payload === null) return;
    const event = payload as Record<string, unknown>;
    if (!nonEmpty(event.surface) || !nonEmpty(event.token) || !nonEmpty(event.channel)) return;
    let request: ToolStateRequest;
    try {
      request = toolStateRequest(event.request);
    } catch {
      return;
    }
    if (event.channel !== channel) return;
    try {
      let answer: unknown;
      try {
        answer = await handler(request);
      } catch {
        answer = { id: request.id, ok: false, code: "unavailable", message: t("desktop.tool.unavailable") };
      }
      const response = toolStateResponse(answer);
      if (response.id !== request.id) return;
      await this.invoke("resolve_interactive_tool_state", { id: event.surface, token: event.token, response });
    } catch {
      // The shell expires a request that gets no answer; the tool then hears that app data is unavailable.
    }
  }

  async mount(
    document: string,
    bounds: ToolBounds,
    handler?: ToolStateHandler,
    channel?: string,
    onEscape?: () => void,
  ): Promise<string> {
    const stops: (() => void)[] = [];
    try {
      if (handler && channel) {
        stops.push(
          await this.listen("lumaro-tool-state-request", (event) => void this.answer(event.payload, channel, handler)),
        );
      }
      let label: string | null = null;
      if (onEscape) {
        stops.push(
          await this.listen("lumaro-tool-escape", (event) => {
            if (label !== null) escapeOf(event.payload, label, onEscape);
          }),
        );
      }
      label = (await this.invoke("mount_interactive_tool", { document, bounds, channel })) as string;
      this.subscriptions.set(label, stops);
      return label;
    } catch (error) {
      for (const stop of stops) stop();
      throw error;
    }
  }

  async update(label: string, bounds: ToolBounds): Promise<void> {
    await this.invoke("update_interactive_tool", { id: label, bounds });
  }

  async unmount(label: string): Promise<void> {
    for (const stop of this.subscriptions.get(label) ?? []) stop();
    this.subscriptions.delete(label);
    await this.invoke("unmount_interactive_tool", { id: label });
  }
}
