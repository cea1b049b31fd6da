/**
 * The message format: named placeholders and plural arguments, nothing else.
 *
 * "{name}" is replaced by a value (numbers in the locale's number format).
 * "{count, plural, =2 {…} one {…} other {…}}" picks a branch by exact value,
 * then by the locale's plural category, then "other"; inside the chosen branch
 * "#" is the value. Whatever cannot be resolved (a missing value, a plural of
 * a string, an unbalanced "{") is written out as it stands; nothing throws.
 * There is no quoting: apostrophes are ordinary characters.
 */

export type MessageValue = string | number;
export type MessageValues = Readonly<Record<string, MessageValue | null | undefined>>;

export type TemplateNode =
  | { readonly kind: "text"; readonly text: string }
  | { readonly kind: "placeholder"; readonly name: string; readonly raw: string }
  | {
      readonly kind: "plural";
      readonly name: string;
      readonly raw: string;
      readonly branches: readonly { readonly selector: string; readonly nodes: readonly TemplateNode[] }[];
    }
  /** Text written out unchanged because it is no well-formed argument. */
  | { readonly kind: "malformed"; readonly raw: string; readonly problem: string };

/** Index of the "}" that closes the "{" at `open`, or -1. */
function matchingBrace(text: string, open: number): number {
  let depth = 0;
  for (let i = open; i < text.length; i += 1) {
    const char = text[i];
    if (char === "{") depth += 1;
    else if (char === "}") {
      depth -= 1;
      if (depth === 0) return i;
    }
  }
  return -1;
}

type Branches = { selector: string; nodes: TemplateNode[] }[];

/** Parses "sel {branch} sel {branch} …"; a string names what is wrong. */
function parseBranches(text: string): Branches | string {
  const branches: Branches = [];
  let i = 0;
  while (i < text.length) {
    const open = text.indexOf("{", i);
    if (open === -1) {
      if (text.slice(i).trim() !== "") return "text after the last plural branch";
      break;
    }
    const selector = text.slice(i, open).trim();
    if (selector === "" || /[\s}]/.test(selector)) return "a plural branch without a single selector";
    const close = matchingBrace(text, open);
    if (close === -1) return "an unbalanced plural branch";
    branches.push({ selector, nodes: parseTemplate(text.slice(open + 1, close)) });
    i = close + 1;
  }
  return branches.length === 0 ? "a plural argument without branches" : branches;
}

function parseArgument(raw: string): TemplateNode {
  const parts = raw.slice(1, -1).split(",");
  if (parts.length === 1) return { kind: "placeholder", name: parts[0]!.trim(), raw };
  if (parts[1]!.trim() !== "plural") return { kind: "malformed", raw, problem: "an argument type other than plural" };
  const branches = parseBranches(parts.slice(2).join(","));
  if (typeof branches === "string") return { kind: "malformed", raw, problem: branches };
  return { kind: "plural", name: parts[0]!.trim(), raw, branches };
}

/** Splits a template into text and arguments, left to right. */
export function parseTemplate(template: string): TemplateNode[] {
  const nodes: TemplateNode[] = [];
  let text = "";
  let i = 0;
  while (i < template.length) {
    const open = template.indexOf("{", i);
    if (open === -1) {
      text += template.slice(i);
      break;
    }
    text += template.slice(i, open);
    const close = matchingBrace(template, open);
    if (close === -1) {
      if (text) nodes.push({ kind: "text", text });
      nodes.push({ kind: "malformed", raw: template.slice(open), problem: "an unbalanced brace" });
      return nodes;
    }
    if (text) nodes.push({ kind: "text", text });
    text = "";
    nodes.push(parseArgument(template.slice(open, close + 1)));
    i = close + 1;
  }
  if (text) nodes.push({ kind: "text", text });
  return nodes;
}

const PARSED_CACHE_LIMIT = 2000;
const parsed = new Map<string, TemplateNode[]>();

function parsedTemplate(template: string): TemplateNode[] {
  let nodes = parsed.get(template);
  if (!nodes) {
    nodes = parseTemplate(template);
    if (parsed.size >= PARSED_CACHE_LIMIT) parsed.clear();
    parsed.set(template, nodes);
  }
  return nodes;
}

export class MessageFormatter {
  readonly tag: string;
  private readonly numbers: Intl.NumberFormat;
  private readonly plurals: Intl.PluralRules;

  constructor(tag: string) {
    this.tag = tag;
    this.numbers = new Intl.NumberFormat(tag);
    this.plurals = new Intl.PluralRules(tag);
  }

  format(template: string, values: MessageValues = {}): string {
    return this.write(parsedTemplate(template), values, null);
  }

  /** `pound` is the formatted value of the innermost plural, which "#" stands for. */
  private write(nodes: readonly TemplateNode[], values: MessageValues, pound: string | null): string {
    let out = "";
    for (const node of nodes) {
      switch (node.kind) {
        case "text":
          out += pound === null ? node.text : node.text.replaceAll("#", pound);
          break;
        case "malformed":
          out += node.raw;
          break;
        case "placeholder": {
          const value = Object.hasOwn(values, node.name) ? values[node.name] : undefined;
          if (typeof value === "number") out += this.numbers.format(value);
          else if (typeof value === "string") out += value;
          else out += node.raw;
          break;
        }
        case "plural": {
          const value = Object.hasOwn(values, node.name) ? values[node.name] : undefined;
          const branch = typeof value === "number" ? this.branch(node.branches, value) : undefined;
          out += branch ? this.write(branch, values, this.numbers.format(value as number)) : node.raw;
          break;
        }
      }
    }
    return out;
  }

  private branch(
    branches: Extract<TemplateNode, { kind: "plural" }>["branches"],
    value: number,
  ): readonly TemplateNode[] | undefined {
    const exact = `=${value}`;
    const category = this.plurals.select(value);
    return (
      branches.find((b) => b.selector === exact) ??
      branches.find((b) => b.selector === category) ??
      branches.find((b) => b.selector === "other")
    )?.nodes;
  }
}

const NAME = /^[A-Za-z_][A-Za-z0-9_]*$/;
const SELECTOR = /^(=\d+(\.\d+)?|zero|one|two|few|many|other)$/;

export interface TemplateCheck {
  /** Everything that keeps the template from formatting as written. */
  readonly problems: readonly string[];
  /** Names of all values the template reads, sorted. */
  readonly names: readonly string[];
}

/**
 * Checks a catalogue template strictly: balanced braces, only placeholders
 * and plurals, well-formed names and selectors, and an "other" branch in
 * every plural (the formatter would otherwise show the raw argument).
 */
export function checkTemplate(template: string): TemplateCheck {
  const problems: string[] = [];
  const names = new Set<string>();
  const visit = (nodes: readonly TemplateNode[]) => {
    for (const node of nodes) {
      if (node.kind === "text") {
        if (node.text.includes("}")) problems.push(`a stray "}" in "${node.text}"`);
      } else if (node.kind === "malformed") {
        problems.push(`${node.problem} in "${node.raw}"`);
      } else {
        if (!NAME.test(node.name)) problems.push(`the value name "${node.name}" in "${node.raw}"`);
        names.add(node.name);
        if (node.kind === "plural") {
          const selectors = node.branches.map((b) => b.selector);
          if (!selectors.includes("other")) problems.push(`a plural without "other" in "${node.raw}"`);
          for (const selector of selectors) {
            if (!SELECTOR.test(selector)) problems.push(`the plural selector "${selector}" in "${node.raw}"`);
          }
          if (new Set(selectors).size !== selectors.length)
            problems.push(`a repeated plural selector in "${node.raw}"`);
          for (const branch of node.branches) visit(branch.nodes);
        }
      }
    }
  };
  visit(parseTemplate(template));
  return { problems, names: [...names].sort() };
}
