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

/**
 * The interactive tool surfaces the shell lays over the page. A surface with
 * a handler and a channel answers its tool's app data requests: the shell
 * forwards them as "lumaro-tool-state-request" events, listened to before
 * the surface is mounted so that none is missed.
 */
export class InteractiveTools {
  private readonly subscriptions = new Map<string, () => void>();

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

  async mount(document: string, bounds: ToolBounds, handler?: ToolStateHandler, channel?: string): Promise<string> {
    let stop: (() => void) | null = null;
    if (handler && channel) {
      stop = await this.listen(
        "lumaro-tool-state-request",
        (event) => void this.answer(event.payload, channel, handler),
      );
    }
    try {
      const label = (await this.invoke("mount_interactive_tool", { document, bounds, channel })) as string;
      if (stop) this.subscriptions.set(label, stop);
      return label;
    } catch (error) {
      stop?.();
      throw error;
    }
  }

  async update(label: string, bounds: ToolBounds): Promise<void> {
    await this.invoke("update_interactive_tool", { id: label, bounds });
  }

  async unmount(label: string): Promise<void> {
    this.subscriptions.get(label)?.();
    this.subscriptions.delete(label);
    await this.invoke("unmount_interactive_tool", { id: label });
  }
}
