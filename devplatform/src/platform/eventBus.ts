/** One platform event: a JSON object whose "type" names it. */
export interface PlatformEvent {
  type: string;
  [key: string]: unknown;
}

type Listener = (event: PlatformEvent) => void;

/** Fans the platform events of each user out to that user's open event streams. Nothing is buffered. */
export class EventBus {
  private readonly listeners = new Map<string, Set<Listener>>();

  subscribe(userId: string, listener: Listener): () => void {
    let set = this.listeners.get(userId);
    if (!set) {
      set = new Set();
      this.listeners.set(userId, set);
    }
    set.add(listener);
    return () => {
      set!.delete(listener);
      if (set!.size === 0) this.listeners.delete(userId);
    };
  }

  publish(userId: string, event: PlatformEvent): void {
    for (const listener of [...(this.listeners.get(userId) ?? [])]) listener(event);
  }

  subscribers(userId: string): number {
    return this.listeners.get(userId)?.size ?? 0;
  }
}
