import { onDelivery, type Delivery } from "./bridge";
import { invoke } from "./invoke";

export type NativeEvent<T> = { event: string; payload: T };
type Handler = (event: NativeEvent<unknown>) => void;

const handlers = new Map<number, { event: string; handler: Handler }>();
let nextHandlerId = 1;
let subscribed = false;

function route(delivery: Delivery): void {
  if (delivery.kind !== "event") return;
  for (const entry of handlers.values()) {
    if (entry.event === delivery.event) entry.handler({ event: delivery.event, payload: delivery.payload });
  }
}

/** Listens to a native event; resolves to the function that stops listening. */
export async function listen<T>(event: string, handler: (event: NativeEvent<T>) => void): Promise<() => void> {
  if (!subscribed) {
    subscribed = true;
    onDelivery(route);
  }
  const id = nextHandlerId++;
  handlers.set(id, { event, handler: handler as Handler });
  try {
    await invoke("event|listen", { event, handler: id });
  } catch (error) {
    handlers.delete(id);
    throw error;
  }
  return () => {
    if (!handlers.delete(id)) return;
    void invoke("event|unlisten", { event, handler: id }).catch(() => undefined);
  };
}
