// Reading V8 heap snapshots (the DevTools format): which constructors grew
// between two snapshots, and what holds the objects that are new in the second.

/** The snapshot's nodes as { type, name, id, size, edges } readers over its flat arrays. */
function nodesOf(snapshot) {
  const fields = snapshot.snapshot.meta.node_fields;
  const types = snapshot.snapshot.meta.node_types[0];
  const width = fields.length;
  const at = (field) => fields.indexOf(field);
  const [type, name, id, size, edges] = ["type", "name", "id", "self_size", "edge_count"].map(at);
  const count = snapshot.nodes.length / width;
  const node = (index) => {
    const base = index * width;
    return {
      type: types[snapshot.nodes[base + type]],
      name: String(snapshot.strings[snapshot.nodes[base + name]]),
      id: snapshot.nodes[base + id],
      size: snapshot.nodes[base + size],
      edges: snapshot.nodes[base + edges],
    };
  };
  return { count, node, width };
}

/** Strings, numbers and code lumped together; every other node by type and constructor name. */
function groupOf({ type, name }) {
  if (type.includes("string")) return "string";
  if (type === "code" || type === "number") return type;
  return `${type}:${name.slice(0, 80)}`;
}

function totals(snapshot) {
  const { count, node } = nodesOf(snapshot);
  const groups = new Map();
  for (let index = 0; index < count; index += 1) {
    const each = node(index);
    const key = groupOf(each);
    const total = groups.get(key) ?? { count: 0, size: 0 };
    total.count += 1;
    total.size += each.size;
    groups.set(key, total);
  }
  return groups;
}

/** The groups whose size grew most from one snapshot to the next, one line each. */
export function compareSnapshots(before, after, shown = 25) {
  const old = totals(before);
  return [...totals(after)]
    .map(([key, now]) => {
      const then = old.get(key) ?? { count: 0, size: 0 };
      return { key, size: now.size - then.size, count: now.count - then.count, now: now.count };
    })
    .filter((row) => row.count !== 0 || row.size !== 0)
    .sort((a, b) => b.size - a.size)
    .slice(0, shown)
    .map(
      (row) =>
        `  ${String(row.size).padStart(9)} ${String(row.count).padStart(7)} ${String(row.now).padStart(7)}  ${row.key}`,
    )
    .join("\n");
}

/**
 * For a few of the nodes of a group ("object:Name") that are new in the second
 * snapshot, the chain of what holds each, up to a root: the first strong
 * retainer not already on the chain, at each step.
 */
export function retainerPaths(before, after, wanted, samples = 3, depth = 14) {
  const known = new Set();
  const old = nodesOf(before);
  for (let index = 0; index < old.count; index += 1) known.add(old.node(index).id);
  const { count, node, width } = nodesOf(after);
  const edgeWidth = after.snapshot.meta.edge_fields.length;
  const edgeTypes = after.snapshot.meta.edge_types[0];
  const held = Array.from({ length: count }, () => []);
  for (let index = 0, edge = 0; index < count; index += 1) {
    for (let last = edge + node(index).edges * edgeWidth; edge < last; edge += edgeWidth) {
      const type = edgeTypes[after.edges[edge]];
      if (type === "weak" || type === "shortcut") continue;
      const label =
        type === "element" || type === "hidden" ? `[${after.edges[edge + 1]}]` : after.strings[after.edges[edge + 1]];
      held[after.edges[edge + 2] / width].push({ by: index, how: `${type} ${String(label).slice(0, 40)}` });
    }
  }
  const describe = (index) => {
    const each = node(index);
    return `${each.type}:${each.name.slice(0, 60)} @${each.id}`;
  };
  const fresh = [];
  for (let index = 0; index < count; index += 1) {
    const each = node(index);
    if (`${each.type}:${each.name}` === wanted && !known.has(each.id)) fresh.push(index);
  }
  const paths = fresh.slice(-samples).map((start) => {
    const chain = [describe(start)];
    const seen = new Set([start]);
    for (let at = start, step = 0; step < depth; step += 1) {
      const next = held[at].find(({ by }) => !seen.has(by));
      if (next === undefined) break;
      chain.push(`  <- ${next.how} of ${describe(next.by)}`);
      seen.add(next.by);
      at = next.by;
    }
    return chain.map((line) => `  ${line}`).join("\n");
  });
  return [`  ${fresh.length} new`, ...paths].join("\n");
}
