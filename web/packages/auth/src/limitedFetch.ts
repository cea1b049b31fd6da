/** How long one request of the authentication client may take, body included. */
export const AUTH_REQUEST_TIMEOUT_MS = 10_000;

const BODY_READERS = ["json", "text", "arrayBuffer", "blob", "formData"] as const;

/**
 * Wraps a fetch so that every request is aborted once `limitMs` have passed
 * (the failure is a "TimeoutError"), while an abort of the caller's own signal
 * still ends it with the caller's reason. The limit covers reading the body
 * through the response's reader methods.
 */
export function limitFetch(base: typeof fetch, limitMs: number = AUTH_REQUEST_TIMEOUT_MS): typeof fetch {
  return (input, init) => {
    const controller = new AbortController();
    const caller = init?.signal ?? undefined;
    const onCallerAbort = () => controller.abort(caller?.reason);
    const timer = setTimeout(
      () => controller.abort(new DOMException("The authentication request timed out.", "TimeoutError")),
      limitMs,
    );
    let finished = false;
    const finish = () => {
      if (finished) return;
      finished = true;
      clearTimeout(timer);
      caller?.removeEventListener("abort", onCallerAbort);
    };
    if (caller) {
      if (caller.aborted) onCallerAbort();
      else caller.addEventListener("abort", onCallerAbort, { once: true });
    }

    let pending: Promise<Response>;
    try {
      pending = base(input, { ...init, signal: controller.signal });
    } catch (error) {
      finish();
      return Promise.reject(error);
    }
    return pending.then(
      (response) => {
        if (response.body === null) {
          finish();
          return response;
        }
        for (const name of BODY_READERS) {
          const read = response[name];
          if (typeof read !== "function") continue;
          Object.defineProperty(response, name, {
            configurable: true,
            value: () => (read.call(response) as Promise<unknown>).finally(finish),
          });
        }
        return response;
      },
      (error: unknown) => {
        finish();
        throw error;
      },
    );
  };
}
