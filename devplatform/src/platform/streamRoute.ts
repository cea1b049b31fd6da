import type { App } from '../app.ts';
import type { Router } from '../http/router.ts';
import type { PlatformEvent } from './eventBus.ts';
import { requireUser } from './guard.ts';
import { requireAgent } from './store.ts';

/** Encodes one event as a server-sent event frame named by its type. */
export function frame(event: PlatformEvent): string {
  return `event: ${event.type}\ndata: ${JSON.stringify(event)}\n\n`;
}

/** The agent's live event stream. It is never resumed: a new connection sees only events from then on. */
export function streamRoute(app: App, router: Router): void {
  router.get('/v1/agents/stream', (ctx) => {
    const user = requireUser(app, ctx);
    requireAgent(app.db, user.id);
    const { req, res } = ctx;
    res.writeHead(200, {
      'Content-Type': 'text/event-stream; charset=utf-8',
      'Cache-Control': 'no-store',
      Connection: 'keep-alive',
      'X-Accel-Buffering': 'no',
    });
    res.write(': connected\n\n');
    let sent = 0;
    const dropAfter = app.faults?.streamDropAfter() ?? null;
    const release = () => {
      unsubscribe();
      clearInterval(keepAlive);
      app.streams.delete(end);
    };
    const end = () => {
      release();
      if (!res.writableEnded) res.end();
    };
    // Simulated network failure: once what was written has left, the connection is cut without the stream's clean end.
    const drop = () => {
      release();
      res.write('', () => res.destroy());
    };
    const unsubscribe = app.bus.subscribe(user.id, (event) => {
      if (res.writableEnded || res.destroyed) return;
      res.write(frame(event));
      sent += 1;
      if (dropAfter !== null && sent >= dropAfter) drop();
    });
    const keepAlive = setInterval(() => {
      if (!res.writableEnded && !res.destroyed) res.write(': keep-alive\n\n');
    }, app.options.keepAliveMs);
    keepAlive.unref();
    app.streams.add(end);
    req.on('close', end);
    res.on('error', end);
    if (dropAfter === 0) drop();
  });
}
