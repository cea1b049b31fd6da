// Scripts run in the app's page through WebDriver. Stamps are the words of
// the local platform's "stamps" reply: each is the time (ms since the epoch)
// the platform wrote it.

// Installs the page's probe: when each stamp entered the document (the
// mutation observer's call) and the first frame in which it is there. Frame
// times are taken in requestAnimationFrame, just before the engine paints
// that frame.
export const INSTALL_PROBES = `
const STAMP = /\\b1\\d{12}\\b/g;
const probe = { inserted: {}, painted: {} };
window.__conversationProbe = probe;
const wall = (at) => performance.timeOrigin + at;
let scheduled = false;
new MutationObserver(() => {
  const now = wall(performance.now());
  for (const stamp of document.body.textContent.match(STAMP) ?? []) probe.inserted[stamp] ??= now;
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
