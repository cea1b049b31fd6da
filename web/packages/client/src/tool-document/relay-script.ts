/**
 * Runs in the container document: carries the tool frame's app data requests
 * to the shell's tool scheme and the answers back. Self-contained: it is
 * written into the container as its own source text, with the channel as its
 * argument.
 */
export function relayToolState(channel: string, win: Window): void {
  const MAX_RELAYED = 64;
  const MAX_ID = 128;
  const TIMEOUT_MS = 30_000;
  const relayed = new Map<string, number>();
  const frame = () => win.document.querySelector("iframe")?.contentWindow ?? null;
  const location = win.location;
  const own =
    location.protocol === "http:" || location.protocol === "https:"
      ? location.origin + location.pathname
      : "lumaro-tool://localhost" + location.pathname;
  const stateAddress = own + "/state";

  const unavailable = (id: string, message: string) => ({ id, ok: false, code: "unavailable", message });

  function respond(answer: { id?: unknown }): void {
    if (typeof answer !== "object" || answer === null || typeof answer.id !== "string") return;
    const timer = relayed.get(answer.id);
    if (timer === undefined) return;
    win.clearTimeout(timer);
    relayed.delete(answer.id);
    frame()?.postMessage({ channel, response: answer }, "*");
  }

  async function send(message: { channel: string; request: { id: string } }): Promise<void> {
    const id = message.request.id;
    try {
      const response = await win.fetch(stateAddress, {
        method: "POST",
        headers: { "Content-Type": "text/plain" },
        body: JSON.stringify(message),
        credentials: "omit",
      });
      respond(
        response.ok
          ? ((await response.json()) as { id?: unknown })
          : unavailable(id, "App data is unavailable. Try again."),
      );
    } catch {
      respond(unavailable(id, "App data is unavailable. Try again."));
    }
  }

  win.addEventListener("message", (event: MessageEvent) => {
    const data = event.data as { channel?: unknown; request?: { id?: unknown } } | null;
    if (typeof data !== "object" || data === null || data.channel !== channel) return;
    if (event.source === null || event.source !== frame()) return;
    const id = data.request?.id;
    if (typeof id !== "string" || id.length === 0 || id.length > MAX_ID) return;
    if (relayed.has(id) || relayed.size >= MAX_RELAYED) return;
    relayed.set(
      id,
      win.setTimeout(() => respond(unavailable(id, "App data timed out. Try again.")), TIMEOUT_MS),
    );
    void send({ channel, request: data.request as { id: string } });
  });
}
