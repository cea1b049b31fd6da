/** Test support: the Markdown renderer's chunk, counted when requested and held back until a test lets it arrive. */
let arrive = () => undefined as void;
const arrived = new Promise<void>((done) => (arrive = done));

export const heldRenderer = { requests: 0, arrive: () => arrive() };

/** The renderer's module as `vi.mock` gives it: its text in a `formatted` paragraph, once arrived. */
export async function heldRendererModule() {
  heldRenderer.requests += 1;
  await arrived;
  return { MarkdownRenderer: ({ text }: { text: string }) => <p data-testid="formatted">{text}</p> };
}
