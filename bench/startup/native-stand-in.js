/* global document */
// What the desktop shell answers the page, for Chromium showing the same web UI
// signed in: the client configuration, the stored session (given by the
// benchmark in place of SESSION below), and platform requests made with the
// page's own fetch() and streamed back on the command channel. Every other
// command is left untaken, as a browser without the shell leaves it.
(() => {
  const CONFIGURATION = /*CONFIGURATION*/ null;
  let stored = /*SESSION*/ null;
  const requests = new Map();

  const deliver = (deliveries) =>
    document.dispatchEvent(new CustomEvent("lumaro-ipc-deliver", { detail: JSON.stringify(deliveries) }));
  const toChannel = (channel, message, bytes) =>
    deliver([{ kind: "channel", id: channel.__channel, message, ...(bytes ? { binary: { bytes } } : {}) }]);
  const base64 = (bytes) => {
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  const fromBase64 = (text) => Uint8Array.from(atob(text), (c) => c.charCodeAt(0));

  async function platformRequest({ request, channel }, raw) {
    const controller = new AbortController();
    requests.set(request.id, controller);
    try {
      const response = await fetch(request.url, {
        method: request.method,
        headers: request.headers,
        body: raw ? fromBase64(raw.body) : undefined,
        signal: controller.signal,
      });
      toChannel(channel, { kind: "headers", status: response.status, headers: Object.fromEntries(response.headers) });
      if (response.body) {
        const reader = response.body.getReader();
        for (let piece = await reader.read(); !piece.done; piece = await reader.read()) {
          toChannel(channel, { kind: "chunk" }, base64(piece.value));
        }
      }
      toChannel(channel, { kind: "end" });
      return null;
    } finally {
      requests.delete(request.id);
    }
  }

  const commands = {
    get_platform_config: () => CONFIGURATION,
    read_auth_session: ({ key }) => (key.endsWith("-code-verifier") ? null : stored),
    write_auth_session: ({ key, value }) => {
      if (!key.endsWith("-code-verifier")) stored = value;
      return null;
    },
    remove_auth_session: ({ key }) => {
      if (!key.endsWith("-code-verifier")) stored = null;
      return null;
    },
    platform_request: platformRequest,
    cancel_platform_request: ({ id }) => {
      requests.get(id)?.abort();
      return null;
    },
    "event|listen": () => null,
    "event|unlisten": () => null,
    "app|version": () => "",
    "app|name": () => "Lumaro",
    set_native_appearance: () => ({ applicationDark: false }),
    set_agent_paused: () => null,
  };

  document.addEventListener("lumaro-ipc-call", (event) => {
    const { id, cmd, args, raw } = JSON.parse(event.detail);
    const command = commands[cmd];
    if (!command) return;
    event.preventDefault();
    const reply = (answer) =>
      document.dispatchEvent(new CustomEvent("lumaro-ipc-reply", { detail: JSON.stringify({ id, ...answer }) }));
    Promise.resolve()
      .then(() => command(args, raw))
      .then(
        (value) => reply({ ok: true, value }),
        (error) => reply({ ok: false, error: String(error?.message ?? error) }),
      );
  });
})();
