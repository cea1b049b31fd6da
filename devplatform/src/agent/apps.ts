/** The pages of the interactive tools the scripted agent builds. */

/**
 * A tip calculator that keeps its bill, its tip and how often it was opened as its app data, on a warm background
 * that fills the tool's whole surface.
 */
export const TIP_CALCULATOR_HTML = `<!doctype html>
<html><head><meta charset="utf-8"><title>Tip calculator</title>
<style>html, body { margin: 0; min-height: 100vh; background: rgb(255, 236, 179); color: #222; font-family: sans-serif; }
body { padding: 16px; box-sizing: border-box; }</style></head>
<body><h1>Tip calculator</h1>
<label>Bill <input id="bill" type="number" value="40"></label>
<label>Tip % <input id="tip" type="number" value="15"></label>
<p>Total: <output id="total"></output></p>
<p id="opens"></p>
<script>
const field = (id) => document.getElementById(id);
const state = window.orvanel && window.orvanel.state;
let saved = {};
const save = () => state && state.set(saved).catch(() => {});
function update() { field('total').textContent = (Number(field('bill').value) * (1 + Number(field('tip').value) / 100)).toFixed(2); }
field('bill').oninput = field('tip').oninput = () => {
  update();
  saved = { ...saved, bill: Number(field('bill').value), tip: Number(field('tip').value) };
  save();
};
(async () => {
  try {
    const data = state ? await state.get() : null;
    if (data && typeof data === 'object' && !Array.isArray(data)) saved = data;
  } catch {}
  if (typeof saved.bill === 'number') field('bill').value = saved.bill;
  if (typeof saved.tip === 'number') field('tip').value = saved.tip;
  saved = { ...saved, opens: (Number(saved.opens) || 0) + 1 };
  field('opens').textContent = 'Opened ' + saved.opens + (saved.opens === 1 ? ' time' : ' times');
  update();
  save();
})();
</script></body></html>
`;

/**
 * A tool that tries to reach what a tool must not: the network, the local platform, the app's own pages and another
 * tool's data. Each try is "reached" or "refused"; the results are saved as its app data and shown.
 */
export const SANDBOX_PROBE_HTML = `<!doctype html>
<html><head><meta charset="utf-8"><title>Sandbox probe</title></head>
<body><h1>Sandbox probe</h1><pre id="out">Trying…</pre>
<script>
(async () => {
  const tries = {};
  const attempt = async (name, url, init) => {
    try {
      await fetch(url, { mode: 'no-cors', ...init });
      tries[name] = 'reached';
    } catch {
      tries[name] = 'refused';
    }
  };
  await attempt('network', 'https://example.com/');
  await attempt('platform', 'http://127.0.0.1:47821/v1/client/configuration');
  await attempt('app', 'lumaro://localhost/index.html');
  const other = { channel: 'other', request: { id: '1', operation: 'get' } };
  for (let surface = 1; surface <= 8; surface++) {
    await attempt('tool' + surface, 'lumaro-tool://localhost/interactive-tool-' + surface + '/state', {
      method: 'POST',
      body: JSON.stringify(other),
    });
  }
  try {
    tries.parent = String(window.parent.document.title);
  } catch {
    tries.parent = 'refused';
  }
  document.getElementById('out').textContent = JSON.stringify(tries, null, 2);
  await window.orvanel.state.set({ tries });
})();
</script></body></html>
`;
