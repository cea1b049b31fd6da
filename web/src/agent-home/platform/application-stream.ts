import { SseDecoder } from "@lumaro/client";
import { t } from "@lumaro/localization";
import type { ApplicationRequest } from "./application-request";

export interface StreamCallbacks {
  onOpen(): void;
  onMessage(type: string, data: string): void;
  onError(): void;
}

export interface ApplicationStream {
  close(): void;
}

/**
 * Opens server-sent event streams through the application request function.
 * Only events whose name is listed reach the owner; the stream never
 * reconnects by itself: when it ends or fails the owner hears onError once.
 */
export function createApplicationStream(request: ApplicationRequest) {
  return (url: string, types: readonly string[], callbacks: StreamCallbacks): ApplicationStream => {
    const controller = new AbortController();
    let closed = false;
    let reader: ReadableStreamDefaultReader<Uint8Array> | null = null;

    const close = () => {
      if (closed) return;
      closed = true;
      controller.abort();
      reader?.cancel().catch(() => undefined);
    };
    const failed = () => {
      if (closed) return;
      close();
      callbacks.onError();
    };

    const run = async () => {
      const response = await request(url, { signal: controller.signal, headers: { Accept: "text/event-stream" } });
      const type = response.headers.get("content-type")?.toLowerCase() ?? "";
      if (!response.ok || !type.includes("text/event-stream") || response.body === null) {
        await response.body?.cancel().catch(() => undefined);
        throw new Error(t("web.chat.error.streamUnavailable"));
      }
      if (closed) {
        await response.body.cancel().catch(() => undefined);
        return;
      }
      callbacks.onOpen();
      const decoder = new SseDecoder((frame) => {
        if (!closed && types.includes(frame.event)) callbacks.onMessage(frame.event, frame.data);
      });
      reader = response.body.getReader();
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        decoder.push(value);
      }
      decoder.finish();
      failed();
    };
    run().catch(failed);
    return { close };
  };
}
