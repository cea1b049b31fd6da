/** One file in the side panel. */
export function DocumentPanel(_props: { fileId: string; title?: string; actionCard?: boolean }) {
  return null;
}
