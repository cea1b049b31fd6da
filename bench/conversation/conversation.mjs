// The conversation benchmark: how long a streamed word takes from the local
// platform to the screen, through which layers, and what a long history costs
// next to a short one. Figures only; nothing is asserted.
import { spawn } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { createInterface } from "node:readline";
import { setTimeout as delay } from "node:timers/promises";
import { parseArgs } from "node:util";
import {
  EXECUTABLE,
  PLATFORM,
  startApp,
  startDesktop,
  startPlatform,
  waitFor,
} from "../../shell/tests/e2e/harness.mjs";
import { newcomer, signInWithAgent } from "../../shell/tests/e2e/sign-in.mjs";
import { COMPOSER_FIELD, SEND_MESSAGE } from "../../shell/tests/e2e/conversation-page.mjs";
import { applyEnvSettings, parseEnvSettings } from "../lib/env-settings.mjs";
import { pssMiB } from "../lib/process-memory.mjs";
import { INSTALL_PROBES, READ_PROBES, STAMP, THREAD_PAINTED } from "./probes.mjs";

const { values: options } = parseArgs({
  options: {
    runs: { type: "string", default: "3" },
    short: { type: "string", default: "50" },
    long: { type: "string", default: "5000" },
    idle: { type: "string", default: "3" },
    "paint-only": { type: "boolean", default: false },
    env: { type: "string", multiple: true, default: [] },
  },
});
const ENV_SETTINGS = parseEnvSettings(options.env);
const RUNS = Number(options.runs);
// The local platform's "stamps" reply streams this many stamped words.
const STAMPED_WORDS = 200;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil((p / 100) * values.length) - 1];
const ms = (value) => (value === undefined ? "n/a" : `${value.toFixed(1)}`);

/**
 * Follows the shell's socket reads with strace and keeps, in memory only, the
 * time each stamp was first read; the data itself is never stored or printed.
 */
function followSocketReads(pid) {
  const received = new Map();
  // Only words written from now on: a refetched history carries the earlier reply's words through the socket again.
  const since = Date.now();
  const child = spawn(
    "strace",
    // Every thread named: the network library reads on a worker thread that already runs.
    [
      "-f",
      "-qq",
      ...readdirSync(`/proc/${pid}/task`).flatMap((tid) => ["-p", tid]),
      "-e",
      "trace=recvfrom",
      "-ttt",
      "-s",
      "65536",
    ],
    {
      stdio: ["ignore", "ignore", "pipe"],
    },
  );
  let lines = 0;
  let first = "";
  createInterface({ input: child.stderr }).on("line", (line) => {
    lines += 1;
    if (lines === 1) first = line.slice(0, 120).replace(/"[^"]*"/g, '"…"');
    const at = /^(?:\[pid\s+\d+\]\s+|\d+\s+)?(\d+\.\d+)\s+recv/.exec(line);
    // The platform's event stream only: other sockets (the desktop's buses among them) carry the words too.
    if (!at || !line.includes("text_delta")) return;
    for (const stamp of line.match(STAMP) ?? [])
      if (Number(stamp) >= since && !received.has(stamp)) received.set(stamp, Number(at[1]) * 1000);
  });
  return {
    received,
    stop: () => {
      child.kill("SIGINT");
      // What strace saw, without the data it read.
      process.stderr.write(`  strace: ${lines} lines, ${received.size} stamps; first: ${first}\n`);
    },
  };
}

/** Sends "stamps" and waits until every stamped word has been painted. */
async function streamStamps(driver) {
  await driver.execute(INSTALL_PROBES);
  await waitFor(() => driver.execute(SEND_MESSAGE, COMPOSER_FIELD, "stamps"), "the composer", 20_000);
  let probe = null;
  return waitFor(
    async () => {
      probe = await driver.execute(READ_PROBES);
      return Object.keys(probe.painted).length >= STAMPED_WORDS ? probe : null;
    },
    "every stamped word on the screen",
    120_000,
  ).catch((error) => {
    const counts = Object.entries(probe ?? {}).map(([name, stamps]) => `${name} ${Object.keys(stamps).length}`);
    throw new Error(`${error.message}; stamps ${counts.join(", ")}`);
  });
}

/** A process's name, parent and CPU time so far in milliseconds; null once it has ended. */
function processTimes(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
    // utime and stime, in clock ticks of 10 ms
    return { name, parent: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) * 10 };
  } catch {
    return null;
  }
}

/** CPU milliseconds so far of the app and of its descendants, summed by process name. */
function cpuByProcess(app) {
  const all = readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .map((pid) => [Number(pid), processTimes(pid)])
    .filter(([, times]) => times !== null);
  const tree = new Set([app]);
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, times] of all) {
      if (tree.has(pid) || !tree.has(times.parent)) continue;
      tree.add(pid);
      grew = true;
    }
  }
  const byName = {};
  for (const [pid, times] of all) {
    if (!tree.has(pid)) continue;
    const name = pid === app ? "app" : times.name;
    byName[name] = (byName[name] ?? 0) + times.cpu;
  }
  return byName;
}

/** Each stamp's time at `to` minus its time at `from` (a stamp's own value when `from` is null), where both are known. */
function spans(from, to) {
  return Object.entries(to).flatMap(([stamp, at]) => {
    const start = from === null ? Number(stamp) : from[stamp];
    return start === undefined ? [] : [at - start];
  });
}

async function eventToPaint(app) {
  const cpuBefore = cpuByProcess(app.pid);
  const plain = await streamStamps(app.driver);
  const cpuAfter = cpuByProcess(app.pid);
  const cpuPerWord = Object.entries(cpuAfter)
    .map(([name, cpu]) => [name, (cpu - (cpuBefore[name] ?? 0)) / STAMPED_WORDS])
    .filter(([, perWord]) => perWord >= 0.5);
  const latencies = spans(null, plain.painted);
  const page = {
    received: spans(null, plain.received),
    inserted: spans(plain.received, plain.inserted),
    toFrame: spans(plain.inserted, plain.painted),
  };
  // A second reply with the shell's socket reads followed, for where the time goes.
  const reads = followSocketReads(app.pid);
  await delay(500);
  const traced = await streamStamps(app.driver);
  reads.stop();
  const shell = Object.fromEntries(reads.received);
  const layers = {
    shell: spans(null, shell),
    page: spans(shell, traced.received),
    painted: spans(traced.received, traced.painted),
  };
  return { latencies, page, layers, cpuPerWord };
}

/** A signed-in app whose main conversation holds `count` stored messages, reloaded `RUNS` times. */
async function openHistory(count) {
  const desktop = await startDesktop({ keyring: true });
  applyEnvSettings(desktop, ENV_SETTINGS);
  const app = await startApp(desktop);
  try {
    const email = newcomer(`history-${count}`);
    await signInWithAgent(desktop, app.driver, email);
    const seeded = await fetch(`${PLATFORM}/__dev/history`, { method: "POST", body: JSON.stringify({ email, count }) });
    if (seeded.status !== 201) throw new Error(`seeding failed: ${seeded.status}`);
    const paints = [];
    let last;
    for (let run = 0; run < RUNS; run += 1) {
      await app.driver.refresh();
      last = await waitFor(() => app.driver.execute(THREAD_PAINTED), "the thread painted", 60_000);
      paints.push(last.ms);
      process.stderr.write(`  ${count} messages, run ${run + 1}: thread painted ${ms(last.ms)} ms\n`);
    }
    await delay(Number(options.idle) * 1000);
    return { paint: median(paints), memory: pssMiB(app.pid), nodes: last.nodes, messages: last.messages };
  } finally {
    await app.stop();
    desktop.stop();
  }
}

async function main() {
  const platform = await startPlatform();
  try {
    const desktop = await startDesktop({ keyring: true });
    applyEnvSettings(desktop, ENV_SETTINGS);
    const app = await startApp(desktop);
    let streamed;
    try {
      await signInWithAgent(desktop, app.driver, newcomer("stamps"));
      streamed = await eventToPaint(app);
    } finally {
      await app.stop();
      desktop.stop();
    }
    const short = options["paint-only"] ? null : await openHistory(Number(options.short));
    const long = options["paint-only"] ? null : await openHistory(Number(options.long));

    const { latencies, page, layers, cpuPerWord } = streamed;
    console.log(`conversation benchmark; app: ${EXECUTABLE}`);
    console.log(
      `event to paint p50 ${ms(median(latencies))} ms p95 ${ms(percentile(latencies, 95))} ms (${latencies.length} words)`,
    );
    console.log(
      `  in the page (medians, same reply): platform write → page receive ${ms(median(page.received))} ms, ` +
        `page receive → in the document ${ms(median(page.inserted))} ms, in the document → frame ${ms(median(page.toFrame))} ms`,
    );
    console.log(
      `  where it goes (medians, traced reply, ${layers.shell.length} words): platform write → shell receive ` +
        `${ms(median(layers.shell))} ms, shell → page receive ${ms(median(layers.page))} ms, ` +
        `page receive → painted ${ms(median(layers.painted))} ms`,
    );
    console.log(
      `  CPU per word (same reply): ${cpuPerWord.map(([name, perWord]) => `${name} ${ms(perWord)} ms`).join(", ")}`,
    );
    if (!short) return;
    console.log(
      `long conversation ${(long.paint / short.paint).toFixed(2)}x first paint, ${(long.memory / short.memory).toFixed(2)}x memory`,
    );
    for (const [label, figures] of [
      [`${options.short} messages`, short],
      [`${options.long} messages`, long],
    ]) {
      console.log(
        `  ${label}: thread painted ${ms(figures.paint)} ms after load (median of ${RUNS}), ` +
          `PSS ${figures.memory.toFixed(1)} MiB, ${figures.nodes} elements, ${figures.messages} messages in the document`,
      );
    }
  } finally {
    platform.stop();
  }
}

await main();
