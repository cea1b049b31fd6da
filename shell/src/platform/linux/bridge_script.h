#pragma once

namespace lumaro::linux_shell {

// The script world that carries command calls and deliveries. Page scripts
// cannot reach objects of this world, so what it reports about its frame (top
// or not, origin) cannot be forged by the page or by any frame inside it.
inline constexpr const char* kBridgeWorld = "lumaro-bridge";
inline constexpr const char* kBridgeHandler = "lumaroIpc";

// Runs at document start in every frame, in the bridge world. It forwards the
// page's "lumaro-ipc-call" events to the shell with the frame's identity,
// answers with "lumaro-ipc-reply" and hands deliveries over as
// "lumaro-ipc-deliver". Only strings cross between the two worlds.
inline constexpr const char* kBridgeScript = R"JS(
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.lumaroIpc;
  if (!handler) return;
  const post = handler.postMessage.bind(handler);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const send = (name, detail) => document.dispatchEvent(new CustomEvent(name, { detail }));
  document.addEventListener("lumaro-ipc-call", (event) => {
    const request = event.detail;
    if (typeof request !== "string") return;
    event.preventDefault();
    let id = null;
    try { id = parse(request).id; } catch (_) { return; }
    const envelope = stringify({ request, origin: location.origin, top: window.top === window });
    post(envelope).then(
      (reply) => send("lumaro-ipc-reply", reply),
      (error) => send("lumaro-ipc-reply", stringify({ id, ok: false, error: String((error && error.message) || error) })),
    );
  });
  window.__lumaroDeliver = (batch) => send("lumaro-ipc-deliver", batch);
})();
)JS";

}  // namespace lumaro::linux_shell
