import type { InteractiveSpec } from "../../lib/interactive/types";

/** An interactive answer's title and description. */
export function InteractiveHeader({ spec }: { spec: InteractiveSpec }) {
  return (
    <header className="flex flex-col gap-1">
      <h3 className="m-0 text-[16px] font-semibold">{spec.title}</h3>
      {spec.description !== undefined && <p className="m-0 text-[13px] text-muted-foreground">{spec.description}</p>}
    </header>
  );
}
