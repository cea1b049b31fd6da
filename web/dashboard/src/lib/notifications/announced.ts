/** Ids remembered in the order they came, the oldest forgotten first past a bound. */
export class RecentIds {
  private readonly ids = new Set<string>();

  constructor(private readonly limit = 500) {}

  has(id: string): boolean {
    return this.ids.has(id);
  }

  add(id: string): void {
    this.ids.delete(id);
    this.ids.add(id);
    while (this.ids.size > this.limit) this.ids.delete(this.ids.values().next().value!);
  }

  delete(id: string): void {
    this.ids.delete(id);
  }
}

/**
 * The notices not announced before. The first look remembers everything it
 * sees and gives nothing, so opening the app never brings a burst of old news.
 */
export class NoticeAnnouncer {
  private readonly announced = new RecentIds();
  private started = false;

  fresh<T extends { readonly id: string }>(items: readonly T[]): T[] {
    const fresh = this.started ? items.filter((item) => !this.announced.has(item.id)) : [];
    this.started = true;
    for (const item of items) this.announced.add(item.id);
    return fresh;
  }
}
