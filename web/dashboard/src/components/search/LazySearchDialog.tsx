import { Suspense, lazy, useState } from "react";
import { useSearchDialog } from "./SearchProvider";

const SearchDialog = lazy(async () => ({ default: (await import("./SearchDialog")).SearchDialog }));

/**
 * The search dialog, whose code (the command menu and its dialog library)
 * arrives the first time the dialog opens rather than with the workspace;
 * it stays mounted from then on.
 */
export function LazySearchDialog() {
  const { open } = useSearchDialog();
  const [wanted, setWanted] = useState(open);
  if (open && !wanted) setWanted(true);
  if (!wanted) return null;
  return (
    <Suspense fallback={null}>
      <SearchDialog />
    </Suspense>
  );
}
