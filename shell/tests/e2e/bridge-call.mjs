// Scripts run in the page by WebDriver: they speak the page side of the
// command bridge directly, as any script in that document could.

export const CALL = `
const [command, args, done] = arguments;
const id = 1000000000 + Math.floor(Math.random() * 1000000000);
const onReply = (event) => {
  const reply = JSON.parse(event.detail);
  if (reply.id !== id) return;
  document.removeEventListener("lumaro-ipc-reply", onReply);
  done(reply);
};
document.addEventListener("lumaro-ipc-reply", onReply);
const call = new CustomEvent("lumaro-ipc-call", { detail: JSON.stringify({ id, cmd: command, args }), cancelable: true });
if (document.dispatchEvent(call)) {
  document.removeEventListener("lumaro-ipc-reply", onReply);
  done({ bridge: false });
}
`;

// Records every native event the page receives in window.__received.
export const RECORD_EVENTS = `
window.__received = [];
document.addEventListener("lumaro-ipc-deliver", (event) => {
  for (const delivery of JSON.parse(event.detail)) if (delivery.kind === "event") window.__received.push(delivery);
});
`;

// Records every channel message the page receives in window.__channels[id].
export const RECORD_CHANNELS = `
window.__channels = {};
document.addEventListener("lumaro-ipc-deliver", (event) => {
  for (const delivery of JSON.parse(event.detail)) {
    if (delivery.kind !== "channel") continue;
    const message = { ...delivery.message };
    for (const [key, text] of Object.entries(delivery.binary ?? {})) message[key] = atob(text);
    (window.__channels[delivery.id] ??= []).push(message);
  }
});
`;
