import { Dialog } from "@base-ui/react/dialog";
import { CalendarClock, Lightbulb, Library, Settings, Target, type LucideIcon } from "lucide-react";
import { t, type MessageKey } from "@lumaro/localization";
import { BACKDROP_CLASS, DIALOG_TITLE_CLASS, dialogClass } from "@lumaro/ui";
import { useRouter } from "../../application/use-navigation";
import { useSearchDialog } from "./SearchProvider";

const DESTINATIONS: readonly { key: MessageKey; route: string; icon: LucideIcon; id: string }[] = [
  { key: "search.destination.ideas", route: "/ideas", icon: Lightbulb, id: "ideas" },
  { key: "search.destination.goals", route: "/goals", icon: Target, id: "goals" },
  { key: "search.destination.scheduled", route: "/scheduled", icon: CalendarClock, id: "scheduled" },
  { key: "search.destination.library", route: "/library", icon: Library, id: "library" },
  { key: "search.destination.settings", route: "/config/account", icon: Settings, id: "settings" },
];

/** The search dialog; for now it offers the quick destinations. */
export function SearchDialog() {
  const { open, setOpen } = useSearchDialog();
  const navigation = useRouter();
  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup
          className={dialogClass("w-[min(560px,calc(100vw-32px))]", "top-[18%]")}
          data-testid="search-dialog"
        >
          <Dialog.Title className={DIALOG_TITLE_CLASS}>{t("search.title")}</Dialog.Title>
          <section aria-labelledby="search-jump-to">
            <h3 id="search-jump-to" className="mx-0 mt-3 mb-2 text-[12px] font-medium text-muted-foreground">
              {t("search.jumpTo")}
            </h3>
            <div className="grid grid-cols-[repeat(auto-fill,minmax(96px,1fr))] gap-2">
              {DESTINATIONS.map(({ key, route, icon: Icon, id }) => (
                <button
                  key={id}
                  type="button"
                  className="grid cursor-pointer justify-items-center gap-1.5 rounded-xl border border-border bg-card px-2 py-3 text-[13px] text-card-foreground hover:bg-accent focus-visible:bg-accent focus-visible:outline-none"
                  data-testid={`search-destination-${id}`}
                  onClick={() => {
                    setOpen(false);
                    navigation.push(route);
                  }}
                >
                  <Icon size={18} aria-hidden="true" />
                  <span>{t(key)}</span>
                </button>
              ))}
            </div>
          </section>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
