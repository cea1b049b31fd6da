/**
 * Stands in for a screen whose feature is not in this build yet: its title,
 * and a marker naming the screen (and its path argument) for tests.
 */
export function ScreenPlaceholder({ name, title, detail }: { name: string; title: string; detail?: string }) {
  return (
    <section className="screen-placeholder" data-testid={`screen-${name}`} data-argument={detail}>
      <h1 className="screen-placeholder__title">{title}</h1>
    </section>
  );
}
