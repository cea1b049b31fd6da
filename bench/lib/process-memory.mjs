// Memory of a process and everything it started (the engine's web and network
// processes), read from /proc, for the benchmarks.
import { readdirSync, readFileSync } from "node:fs";
import { basename } from "node:path";

/** The process and its descendants (the engine's web and network processes). */
export function processTree(root) {
  const children = new Map();
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(name)]);
    } catch {
      // the process ended meanwhile
    }
  }
  const tree = [];
  const visit = (pid) => {
    tree.push(pid);
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(root);
  return tree;
}

/** The proportional set size of one process, in KiB; 0 once it has ended. */
function pssKiB(pid) {
  try {
    const line = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8")
      .split("\n")
      .find((entry) => entry.startsWith("Pss:"));
    return Number(line?.split(/\s+/)[1] ?? 0);
  } catch {
    return 0; // the process ended meanwhile
  }
}

function commandName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "?";
  }
}

/** The PSS of each process of the tree in MiB, by process id, with its command name. */
export function pssByProcess(root) {
  return processTree(root).map((pid) => ({ pid, name: commandName(pid), mib: pssKiB(pid) / 1024 }));
}

/** The proportional set size of the process and its descendants, in MiB. */
export function pssMiB(root) {
  return pssByProcess(root).reduce((sum, each) => sum + each.mib, 0);
}

/** Two readings of the tree side by side, one line a process, largest first; a process in only one shows "-". */
export function breakdownTable(before, after) {
  const label = (each) => `${each.name} (${each.pid})`;
  const rows = new Map();
  for (const each of before) rows.set(each.pid, { label: label(each), before: each.mib, after: null });
  for (const each of after)
    rows.set(each.pid, { label: label(each), before: rows.get(each.pid)?.before ?? null, after: each.mib });
  const shown = (mib) => (mib === null ? "-" : mib.toFixed(1)).padStart(9);
  return [...rows.values()]
    .sort((a, b) => (b.after ?? b.before) - (a.after ?? a.before))
    .map((row) => `  ${row.label.padEnd(28)}${shown(row.before)}${shown(row.after)} MiB`)
    .join("\n");
}

/**
 * The PSS of the tree summed by what is mapped, in KiB: a file by its name,
 * "[anon]" for anonymous memory (the engine's allocators and script heap),
 * "[heap]" for the C library's heap.
 */
export function pssByMapping(root) {
  const total = new Map();
  for (const pid of processTree(root)) {
    let text;
    try {
      text = readFileSync(`/proc/${pid}/smaps`, "utf8");
    } catch {
      continue; // the process ended meanwhile
    }
    let mapping = "[anon]";
    for (const line of text.split("\n")) {
      const range = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
      if (range) mapping = basename(range[1] || "[anon]");
      else if (line.startsWith("Pss:")) total.set(mapping, (total.get(mapping) ?? 0) + Number(line.split(/\s+/)[1]));
    }
  }
  return total;
}

/** The mappings whose PSS changed most between two readings of pssByMapping, one line each. */
export function mappingGrowthTable(before, after, count = 10) {
  const rows = [...new Set([...before.keys(), ...after.keys()])].map((mapping) => ({
    mapping,
    growth: ((after.get(mapping) ?? 0) - (before.get(mapping) ?? 0)) / 1024,
    now: (after.get(mapping) ?? 0) / 1024,
  }));
  return rows
    .sort((a, b) => Math.abs(b.growth) - Math.abs(a.growth))
    .slice(0, count)
    .map((row) => `  ${row.mapping.padEnd(36)}${row.growth.toFixed(1).padStart(9)} MiB (now ${row.now.toFixed(1)})`)
    .join("\n");
}
