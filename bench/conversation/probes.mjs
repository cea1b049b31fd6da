// Scripts run in the app's page through WebDriver. Stamps are the words of
// the local platform's "stamps" reply: each is the time (ms since the epoch)
// the platform wrote it.

// A stamp as a word of its own: not a request id's leading time ("1797416290391-236232"), and still a stamp
// where a reply's text runs it into the next block's word ("…1797416291731Done.").
export const STAMP = /(?<![\w-])1\d{12}(?![\d-])/g;

// Installs the page's probe for the next reply: when each stamp reached the
// page (the shell's delivery, before the page's own handlers see it), when it
// entered the document (the mutation observer's call) and the first frame in
// which it is there. Frame times are taken in requestAnimationFrame, just
// before the engine paints that frame. Stamps written before the probe was
// installed are ignored: an earlier reply's words are still on the screen,
// and a refetched history carries them through the page again.
export const INSTALL_PROBES = `
const STAMP = ${STAMP};
const wall = (at) => performance.timeOrigin + at;
const since = Date.now();
const probe = { received: {}, inserted: {}, painted: {} };
window.__conversationProbe?.stop();
window.__conversationProbe = probe;
const note = (into, text, at) => {
  for (const stamp of text.match(STAMP) ?? []) if (Number(stamp) >= since) into[stamp] ??= at;
};
// Byte payloads travel base64-encoded under "binary" in each delivery.
const onDelivery = (event) => {
  const at = wall(performance.now());
  if (typeof event.detail !== "string") return;
  for (const delivery of JSON.parse(event.detail)) {
    for (const bytes of Object.values(delivery.binary ?? {})) note(probe.received, atob(bytes), at);
  }
};
window.addEventListener("lumaro-ipc-deliver", onDelivery, { capture: true });
let scheduled = false;
const observer = new MutationObserver(() => {
  note(probe.inserted, document.body.textContent, wall(performance.now()));
  if (scheduled) return;
  scheduled = true;
  requestAnimationFrame((frame) => {
    scheduled = false;
    note(probe.painted, document.body.textContent, wall(frame));
  });
});
observer.observe(document.body, { subtree: true, childList: true, characterData: true });
probe.stop = () => {
  observer.disconnect();
  window.removeEventListener("lumaro-ipc-deliver", onDelivery, { capture: true });
};
`;

export const READ_PROBES = "const { stop, ...probe } = window.__conversationProbe; return probe";

// The thread's first paint after a load, as the conversation marks it, and
// the size of the document then.
export const THREAD_PAINTED = `
const mark = performance.getEntriesByName("lumaro:thread-painted")[0];
return mark ? { ms: mark.startTime, nodes: document.getElementsByTagName("*").length,
  messages: document.querySelectorAll("[data-message-id]").length } : null;
`;
