import { Popover } from "@base-ui/react/popover";
import { Suspense, lazy, useRef, useState, useSyncExternalStore, type ReactElement } from "react";
import { t } from "@lumaro/localization";
import { POPUP_CLASS } from "@lumaro/ui";
import type { Model } from "../../lib/models/catalog";

// The list (with the command menu library) arrives the first time a picker opens, not with the header that holds one.
const ModelList = lazy(async () => ({ default: (await import("./ModelList")).ModelList }));

/** Below this window width the list shows the current model's details in its row instead of a side column. */
const WIDE_MIN_PX = 768;

export interface ModelPickerProps {
  /** The current model's id. */
  readonly value: string | undefined;
  onSelect(model: Model): void;
  /** The button that opens the picker. */
  readonly trigger: ReactElement;
  readonly align?: "start" | "center" | "end";
  readonly disabled?: boolean;
}

function subscribeToResize(listener: () => void) {
  window.addEventListener("resize", listener);
  return () => window.removeEventListener("resize", listener);
}

function useWindowWidth(): number {
  return useSyncExternalStore(subscribeToResize, () => window.innerWidth);
}

/** The model picker: a popover at its trigger with the searchable catalogue. */
export function ModelPicker({ value, onSelect, trigger, align = "end", disabled = false }: ModelPickerProps) {
  const [open, setOpen] = useState(false);
  const width = useWindowWidth();
  const searchField = useRef<HTMLInputElement>(null);
  return (
    <Popover.Root open={open} onOpenChange={setOpen}>
      <Popover.Trigger render={trigger} disabled={disabled} />
      <Popover.Portal>
        <Popover.Positioner sideOffset={8} align={align} className="z-50">
          <Popover.Popup
            aria-label={t("web.models.choose")}
            initialFocus={searchField}
            className={POPUP_CLASS}
            style={{ width: "min(40rem, calc(100vw - 2rem))" }}
            data-testid="model-picker"
          >
            {open && (
              <Suspense fallback={null}>
                <ModelList
                  value={value}
                  searchField={searchField}
                  layout={width < WIDE_MIN_PX ? "narrow" : "wide"}
                  onSelect={(model) => {
                    setOpen(false);
                    onSelect(model);
                  }}
                />
              </Suspense>
            )}
          </Popover.Popup>
        </Popover.Positioner>
      </Popover.Portal>
    </Popover.Root>
  );
}
