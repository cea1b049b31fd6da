import { Dialog } from "@base-ui/react/dialog";
import { CalendarClock, Lightbulb, Library, Settings, Target, type LucideIcon } from "lucide-react";
import { t, type MessageKey } from "@lumaro/localization";
import { useRouter } from "../../application/use-navigation";
import { useSearchDialog } from "./SearchProvider";
import "./search.css";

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
        <Dialog.Backdrop className="ui-dialog__backdrop" />
        <Dialog.Popup className="ui-dialog search-dialog" data-testid="search-dialog">
          <Dialog.Title className="ui-dialog__title">{t("search.title")}</Dialog.Title>
          <section aria-labelledby="search-jump-to">
            <h3 id="search-jump-to" className="search-dialog__group">
              {t("search.jumpTo")}
            </h3>
            <div className="search-dialog__tiles">
              {DESTINATIONS.map(({ key, route, icon: Icon, id }) => (
                <button
                  key={id}
                  type="button"
                  className="search-dialog__tile"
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
