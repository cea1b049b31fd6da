/**
 * Stands in for a screen whose feature is not in this build yet: its title,
 * and a marker naming the screen (and its path argument) for tests.
 */
export function ScreenPlaceholder({ name, title, detail }: { name: string; title: string; detail?: string }) {
  return (
    <section
      className="in-data-[frame=self]:px-6 in-data-[frame=self]:py-2 in-data-[frame=thread]:px-6 in-data-[frame=thread]:py-2"
      data-testid={`screen-${name}`}
      data-argument={detail}
    >
      <h1 className="mx-0 my-2 text-[24px] font-semibold">{title}</h1>
    </section>
  );
}
