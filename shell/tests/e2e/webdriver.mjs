// A small W3C WebDriver client over fetch: only what the end-to-end tests use.

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

// Without compositing (the app's software rendering), WebKitGTK 2.50 answers a
// screenshot only after a paint that changed something, so a screenshot of a
// page that has stopped changing never completes. While one is taken, a
// one-pixel mark switches between two fully transparent colours on every
// animation frame: each frame then paints, and nothing shown changes.
const MARK_CHANGING = `
  const mark = document.createElement("div");
  mark.setAttribute("data-screenshot-mark", "");
  mark.setAttribute("aria-hidden", "true");
  mark.style.cssText = "position:fixed;left:0;top:0;width:1px;height:1px;pointer-events:none;z-index:2147483647";
  let odd = false;
  const change = () => {
    odd = !odd;
    mark.style.backgroundColor = odd ? "rgba(255, 255, 255, 0)" : "rgba(0, 0, 0, 0)";
    mark.dataset.frame = String(requestAnimationFrame(change));
  };
  document.documentElement.append(mark);
  change();
`;
const MARK_REMOVED = `
  for (const mark of document.querySelectorAll("[data-screenshot-mark]")) {
    cancelAnimationFrame(Number(mark.dataset.frame));
    mark.remove();
  }
`;

export class WebDriverError extends Error {
  constructor(command, value) {
    super(`${command}: ${value?.error ?? "error"}: ${value?.message ?? ""}`);
    this.error = value?.error;
  }
}

export class WebDriver {
  constructor(base) {
    this.base = base;
    this.session = null;
  }

  async request(method, path, body, timeoutMs = 60_000) {
    const response = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(timeoutMs),
    });
    const payload = await response.json();
    if (!response.ok) throw new WebDriverError(`${method} ${path}`, payload.value);
    return payload.value;
  }

  command(method, path, body) {
    return this.request(method, `/session/${this.session}${path}`, body);
  }

  async start(capabilities, timeoutMs) {
    const value = await this.request("POST", "/session", { capabilities: { alwaysMatch: capabilities } }, timeoutMs);
    this.session = value.sessionId;
    return value;
  }

  async stop() {
    if (!this.session) return;
    await this.request("DELETE", `/session/${this.session}`).catch(() => undefined);
    this.session = null;
  }

  title() {
    return this.command("GET", "/title");
  }

  url() {
    return this.command("GET", "/url");
  }

  navigate(url) {
    return this.command("POST", "/url", { url });
  }

  refresh() {
    return this.command("POST", "/refresh", {});
  }

  execute(script, ...args) {
    return this.command("POST", "/execute/sync", { script, args });
  }

  // The script's last argument is the callback that settles it.
  executeAsync(script, ...args) {
    return this.command("POST", "/execute/async", { script, args });
  }

  async find(css) {
    const value = await this.command("POST", "/element", { using: "css selector", value: css });
    return value[ELEMENT];
  }

  /**
   * Clicks the first element matching the selector. WebKitWebDriver cannot
   * synthesise pointer input for a GTK 4 view, so the click is the element's
   * own (a trusted-looking click event, not a pointer); fails when there is no
   * such element or it is disabled.
   */
  async click(css) {
    const clicked = await this.execute(
      "const element = document.querySelector(arguments[0]); if (!element || element.disabled) return false; element.click(); return true;",
      css,
    );
    if (!clicked) throw new Error(`nothing to click at ${css}`);
  }

  switchToFrame(element) {
    return this.command("POST", "/frame", { id: element === null ? null : { [ELEMENT]: element } });
  }

  switchToParent() {
    return this.command("POST", "/frame/parent", {});
  }

  async screenshot() {
    await this.execute(MARK_CHANGING);
    try {
      return Buffer.from(await this.command("GET", "/screenshot"), "base64");
    } finally {
      await this.execute(MARK_REMOVED).catch(() => undefined);
    }
  }

  setTimeouts(timeouts) {
    return this.command("POST", "/timeouts", timeouts);
  }
}
