// Scripts run in the app's page through WebDriver. Stamps are the words of
// the local platform's "stamps" reply: each is the time (ms since the epoch)
// the platform wrote it.

// Installs the page's probes: when a stamp first reaches the page (a channel
// delivery from the shell), and the first frame in which it is in the
// document. Frame times are taken in requestAnimationFrame, just before the
// engine paints that frame.
export const INSTALL_PROBES = `
const STAMP = /\\b1\\d{12}\\b/g;
const probe = { received: {}, painted: {} };
window.__conversationProbe = probe;
const wall = (at) => performance.timeOrigin + at;
document.addEventListener("lumaro-ipc-deliver", (event) => {
  const at = wall(performance.now());
  let deliveries;
  try { deliveries = JSON.parse(event.detail); } catch { return; }
  for (const delivery of deliveries) {
    if (delivery.kind !== "channel") continue;
    // Bytes travel base64-encoded, whole or by member; the stamps are ASCII digits, so the decoded bytes
    // can be searched as they are.
    const encoded = [delivery.bytes, ...Object.values(delivery.binary ?? {})].filter((part) => typeof part === "string");
    const text = encoded.map((part) => atob(part)).join(" ") + JSON.stringify(delivery.message ?? null);
    for (const stamp of text.match(STAMP) ?? []) probe.received[stamp] ??= at;
  }
}, true);
let scheduled = false;
new MutationObserver(() => {
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame((frame) => {
    scheduled = false;
    const at = wall(frame);
    for (const stamp of document.body.textContent.match(STAMP) ?? []) probe.painted[stamp] ??= at;
  });
}).observe(document.body, { subtree: true, childList: true, characterData: true });
`;

export const READ_PROBES = "return window.__conversationProbe";

// The thread's first paint after a load, as the conversation marks it, and
// the size of the document then.
export const THREAD_PAINTED = `
const mark = performance.getEntriesByName("lumaro:thread-painted")[0];
return mark ? { ms: mark.startTime, nodes: document.getElementsByTagName("*").length,
  messages: document.querySelectorAll("[data-message-id]").length } : null;
`;
