import { Dialog } from "@base-ui/react/dialog";
import { useQuery } from "@tanstack/react-query";
import { Command } from "cmdk";
import { CalendarClock, Lightbulb, Library, Search, Settings, Target, type LucideIcon } from "lucide-react";
import { useEffect, useState } from "react";
import { useApplicationApi } from "@lumaro/client";
import { t, type MessageKey } from "@lumaro/localization";
import { BACKDROP_CLASS, dialogClass } from "@lumaro/ui";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { useRouter } from "../../application/use-navigation";
import { useAgentConfig } from "../../hooks/platform";
import { messageRoute } from "../../lib/search/places";
import { agentDisplayName } from "../agent/usePauseAgent";
import { useSideChats } from "../side-chats/useSideChats";
import { FileItems, FoundGroups, ResultGroup, SideChatItems, type Destination } from "./SearchResults";
import { useSearchDialog } from "./SearchProvider";
import { useSearch } from "./useSearch";

const DESTINATIONS: readonly { key: MessageKey; route: string; icon: LucideIcon; id: string }[] = [
  { key: "search.destination.ideas", route: "/ideas", icon: Lightbulb, id: "ideas" },
  { key: "search.destination.goals", route: "/goals", icon: Target, id: "goals" },
  { key: "search.destination.scheduled", route: "/scheduled", icon: CalendarClock, id: "scheduled" },
  { key: "search.destination.library", route: "/library", icon: Library, id: "library" },
  { key: "search.destination.settings", route: "/config/account", icon: Settings, id: "settings" },
];
const RECENT = 4;

type Choose = (destination: Destination) => void;

function EmptyQueryGroups({ choose }: { choose: Choose }) {
  const api = useApplicationApi();
  const chats = useSideChats({ archived: false }).data?.slice(0, RECENT) ?? [];
  const files = useQuery({
    queryKey: ["agent-files", "recent"],
    queryFn: async ({ signal }) => (await api.listAgentFiles({ limit: RECENT }, { signal })).items,
    retry: false,
  }).data;
  return (
    <>
      <ResultGroup heading={t("search.jumpTo")}>
        <div className="grid grid-cols-[repeat(auto-fill,minmax(96px,1fr))] gap-2 px-1">
          {DESTINATIONS.map(({ key, route, icon: Icon, id }) => (
            <Command.Item
              key={id}
              value={`destination:${id}`}
              onSelect={() => choose({ route })}
              className="grid cursor-pointer justify-items-center gap-1.5 rounded-xl border border-border bg-card px-2 py-3 text-[13px] text-card-foreground data-[selected=true]:bg-accent"
              data-testid={`search-destination-${id}`}
            >
              <Icon size={18} aria-hidden="true" />
              <span>{t(key)}</span>
            </Command.Item>
          ))}
        </div>
      </ResultGroup>
      {chats.length > 0 && (
        <ResultGroup heading={t("search.sideChats")}>
          <SideChatItems chats={chats} term="" choose={choose} />
        </ResultGroup>
      )}
      {files && files.length > 0 && (
        <ResultGroup heading={t("search.recentFiles")}>
          <FileItems files={files.slice(0, RECENT)} term="" choose={choose} />
        </ResultGroup>
      )}
    </>
  );
}

function QueryGroups({ query, choose }: { query: string; choose: Choose }) {
  const { term, search } = useSearch(query);
  const activeChats = useSideChats({ archived: false }).data ?? [];
  const agentInitial = agentDisplayName(useAgentConfig().data).slice(0, 1).toUpperCase();
  const results = search.isError ? undefined : search.data;
  const found =
    results !== undefined &&
    results.messages.length + results.chats.length + results.files.length + results.activity.length > 0;
  let status: MessageKey | null = null;
  if (search.isError) status = "search.unavailable";
  else if (!found) status = results === undefined || term === "" ? "search.searching" : "search.noMatches";
  return (
    <>
      {status !== null && (
        <p className="m-0 px-3 py-6 text-center text-[13px] text-muted-foreground" data-testid="search-status">
          {t(status)}
        </p>
      )}
      {found && (
        <FoundGroups
          results={results}
          term={term}
          activeChats={activeChats}
          agentInitial={agentInitial}
          choose={choose}
          messageRoute={messageRoute}
        />
      )}
    </>
  );
}

function KeyHints() {
  const hint = (keys: string, text: MessageKey) => (
    <span className="flex items-center gap-1">
      <kbd className="rounded border border-border px-1 font-sans">{keys}</kbd>
      {t(text)}
    </span>
  );
  return (
    <footer className="flex gap-4 border-t border-border px-3 py-2 text-[12px] text-muted-foreground max-sm:hidden">
      {hint("↑ ↓", "search.keys.move")}
      {hint("↵", "search.keys.open")}
      {hint("esc", "search.keys.close")}
    </footer>
  );
}

/** The search dialog: quick destinations and recent things with an empty query, the platform's results with one. */
export function SearchDialog() {
  const { open, setOpen } = useSearchDialog();
  const navigation = useRouter();
  const panel = useSidePanel();
  const [query, setQuery] = useState("");
  useEffect(() => {
    if (!open) setQuery("");
  }, [open]);
  const choose: Choose = ({ route, file, run }) => {
    setOpen(false);
    if (route !== undefined) navigation.push(route);
    else if (file !== undefined)
      panel.showItem({ kind: "file", id: file.id, title: file.title ?? file.filename, file });
    else if (run !== undefined) panel.openTab("activity", { run });
  };
  return (
    <Dialog.Root open={open} onOpenChange={setOpen}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup
          className={dialogClass(
            "w-[min(560px,calc(100vw-32px))] max-sm:w-full",
            "top-[12%] max-sm:top-auto max-sm:bottom-0 max-sm:h-[85%] max-sm:rounded-b-none",
          )}
          aria-label={t("search.title")}
          data-testid="search-dialog"
        >
          <Dialog.Title className="sr-only">{t("search.title")}</Dialog.Title>
          <Command
            shouldFilter={false}
            loop
            label={t("search.title")}
            className="-m-2 flex max-h-[min(560px,70vh)] flex-col max-sm:h-full max-sm:max-h-none"
          >
            <div className="flex items-center gap-2 border-b border-border px-3">
              <Search size={16} aria-hidden="true" className="text-muted-foreground" />
              <Command.Input
                value={query}
                onValueChange={setQuery}
                placeholder={t("search.placeholder")}
                className="min-w-0 flex-1 border-0 bg-transparent py-3 text-[15px] outline-none"
                data-testid="search-input"
              />
            </div>
            <Command.List className="min-h-0 flex-1 overflow-y-auto p-1">
              {query.trim() === "" ? (
                <EmptyQueryGroups choose={choose} />
              ) : (
                <QueryGroups query={query} choose={choose} />
              )}
            </Command.List>
            <KeyHints />
          </Command>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
