/** The shape of an event-stream opener that the stream hub is given. */
export interface StreamCallbacks {
  onOpen(): void;
  onError(): void;
  onMessage(type: string, data: string): void;
}

export interface StreamSource {
  close(): void;
}

export type StreamFactory = (url: string, types: readonly string[], callbacks: StreamCallbacks) => StreamSource;
