/** The state of the agent's event-stream connection, as the user is told of it. */
import type { StreamFactory } from "./stream-factory";

export type StreamConnectionState = "connecting" | "live" | "reconnecting";

export class StreamConnectionStore {
  private state: StreamConnectionState = "connecting";
  private readonly listeners = new Set<() => void>();

  get = (): StreamConnectionState => this.state;

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => void this.listeners.delete(listener);
  };

  set(state: StreamConnectionState): void {
    if (state === this.state) return;
    this.state = state;
    for (const listener of [...this.listeners]) listener();
  }

  /** The factory whose streams report their opening and failure here before their owner hears of it. */
  wrap(createStream: StreamFactory): StreamFactory {
    return (url, types, callbacks) =>
      createStream(url, types, {
        onMessage: callbacks.onMessage,
        onOpen: () => {
          this.set("live");
          callbacks.onOpen();
        },
        onError: () => {
          this.set("reconnecting");
          callbacks.onError();
        },
      });
  }
}
