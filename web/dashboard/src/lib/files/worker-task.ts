/**
 * Runs a parser in a worker of its own and ends the worker when the parser
 * takes too long, so that no file can hold the page.
 */

export class WorkerTimeout extends Error {
  constructor() {
    super("The file took too long to read.");
    this.name = "WorkerTimeout";
  }
}

type Answer<T> = { readonly ok: true; readonly value: T } | { readonly ok: false; readonly error: string };

/** Posts the input to a fresh worker and resolves with its one answer. */
export function runInWorker<I, T>(
  create: () => Worker,
  input: I,
  timeoutMs: number,
  transfer: Transferable[] = [],
): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const worker = create();
    const timer = setTimeout(() => {
      worker.terminate();
      reject(new WorkerTimeout());
    }, timeoutMs);
    const finish = () => {
      clearTimeout(timer);
      worker.terminate();
    };
    worker.onmessage = (event: MessageEvent<Answer<T>>) => {
      finish();
      if (event.data.ok) resolve(event.data.value);
      else reject(new Error(event.data.error));
    };
    worker.onerror = (event) => {
      finish();
      reject(new Error(event.message || "The file could not be read."));
    };
    worker.postMessage(input, transfer);
  });
}

/** The worker's side: answers one message with the handler's result or its failure. */
export function answerOnce<I, T>(handler: (input: I) => Promise<T> | T, transfer?: (value: T) => Transferable[]) {
  const scope = globalThis as unknown as {
    onmessage: ((event: MessageEvent<I>) => void) | null;
    postMessage(message: Answer<T>, transfer?: Transferable[]): void;
  };
  scope.onmessage = (event) => {
    Promise.resolve()
      .then(() => handler(event.data))
      .then(
        (value) => scope.postMessage({ ok: true, value }, transfer?.(value) ?? []),
        (error: unknown) =>
          scope.postMessage({ ok: false, error: error instanceof Error ? error.message : String(error) }),
      );
  };
}
