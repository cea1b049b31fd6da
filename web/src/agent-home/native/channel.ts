import { onDelivery, type Delivery } from "./bridge";

const channels = new Map<number, Channel<unknown>>();
let nextChannelId = 1;
let subscribed = false;

type Base64Decoder = (text: string) => Uint8Array;
// The engine's own decoder where it has one (one native pass over the text).
const nativeDecoder = (Uint8Array as unknown as { fromBase64?: Base64Decoder }).fromBase64?.bind(Uint8Array);

function decodeBase64(text: string): Uint8Array {
  if (nativeDecoder) return nativeDecoder(text);
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i += 1) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

function messageOf(delivery: Extract<Delivery, { kind: "channel" }>): unknown {
  if (delivery.bytes !== undefined) return decodeBase64(delivery.bytes);
  if (delivery.binary === undefined) return delivery.message;
  const message = { ...(delivery.message as Record<string, unknown>) };
  for (const [key, text] of Object.entries(delivery.binary)) message[key] = decodeBase64(text);
  return message;
}

function route(delivery: Delivery): void {
  if (delivery.kind !== "channel") return;
  const channel = channels.get(delivery.id);
  if (!channel) return;
  channel.onmessage?.(messageOf(delivery));
}

/**
 * A command channel: passed as a command argument, it receives the messages
 * the command sends, in order. Byte payloads arrive as Uint8Array.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: ((message: T) => void) | undefined;

  constructor(onmessage?: (message: T) => void) {
    if (!subscribed) {
      subscribed = true;
      onDelivery(route);
    }
    this.id = nextChannelId++;
    this.onmessage = onmessage;
    channels.set(this.id, this as Channel<unknown>);
  }

  /** Stops delivery to this channel. */
  close(): void {
    channels.delete(this.id);
  }

  toJSON(): { __channel: number } {
    return { __channel: this.id };
  }
}
