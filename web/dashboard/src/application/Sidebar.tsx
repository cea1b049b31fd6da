import { Menu } from "@base-ui/react/menu";
import { useQuery } from "@tanstack/react-query";
import {
  Bell,
  Brain,
  CalendarClock,
  ChevronsUpDown,
  KeyRound,
  LayoutGrid,
  Library,
  Lightbulb,
  LogOut,
  Search,
  Settings,
  ShieldCheck,
  SquarePen,
  Target,
  UserRound,
  type LucideIcon,
} from "lucide-react";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t, type MessageKey } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, MENU_ITEM_CLASS, POPUP_CLASS } from "@lumaro/ui";
import { agentDisplayName } from "../components/agent/usePauseAgent";
import { useSearchDialog } from "../components/search/SearchProvider";
import { NavSideChats } from "../components/side-chats/NavSideChats";
import { useComposeSideChat } from "../components/side-chats/useComposeSideChat";
import { conversationMarks, useNotificationConversations } from "../hooks/notifications";
import { useAgentConfig, useHomeChat } from "../hooks/platform";
import { queryKeys } from "../lib/query-keys";
import { useApplicationRuntime } from "./runtime";
import { useSidebar } from "./sidebar-state";
import { ClientLink, usePathname, useRouter } from "./use-navigation";

/** A row of the sidebar: the agent card, a screen's link, the account or the search. */
const ROW_CLASS =
  "flex w-full cursor-pointer items-center gap-2.5 bg-transparent px-2.5 text-left no-underline hover:bg-sidebar-accent hover:text-sidebar-accent-foreground focus-visible:outline-2 focus-visible:outline-offset-1 focus-visible:outline-sidebar-ring";
const PLAIN_ROW_CLASS = `${ROW_CLASS} rounded-[10px] border-0 text-[14px] text-inherit`;
const CURRENT_CLASS = "aria-[current=page]:bg-sidebar-accent aria-[current=page]:text-sidebar-accent-foreground";
const LINK_CLASS = `${PLAIN_ROW_CLASS} py-[7px] ${CURRENT_CLASS}`;
const LIST_CLASS = "m-0 grid list-none gap-0.5 p-0";
const LABEL_CLASS = "min-w-0 flex-1 truncate";
/** Where the sidebar sits: beside the screen, pushed out when closed, or over the screen on narrow windows. */
function sidebarPlacement(open: boolean, narrow: boolean): string {
  if (narrow) return `absolute inset-y-0 left-0 ${open ? "shadow-[0_0_32px_rgb(0_0_0/0.18)]" : "-translate-x-full"}`;
  return open ? "" : "ml-[calc(-1*var(--sidebar-width))]";
}

interface NavItem {
  readonly id: string;
  readonly route: string;
  readonly label: MessageKey;
  readonly icon: LucideIcon;
}

const MAIN_ITEMS: readonly NavItem[] = [
  { id: "ideas", route: "/ideas", label: "web.nav.ideas", icon: Lightbulb },
  { id: "goals", route: "/goals", label: "web.nav.goals", icon: Target },
  { id: "scheduled", route: "/scheduled", label: "web.nav.scheduled", icon: CalendarClock },
  { id: "library", route: "/library", label: "web.nav.library", icon: Library },
  { id: "apps", route: "/apps", label: "web.nav.apps", icon: LayoutGrid },
];

const SETTINGS_ITEMS: readonly NavItem[] = [
  { id: "account", route: "/config/account", label: "web.nav.account", icon: UserRound },
  { id: "notifications", route: "/config/notifications", label: "web.nav.notifications", icon: Bell },
];

const AGENT_SETTINGS_ITEMS: readonly NavItem[] = [
  { id: "permissions", route: "/config/permissions", label: "web.nav.permissions", icon: ShieldCheck },
  { id: "sign-ins", route: "/config/sign-ins", label: "web.nav.signIns", icon: KeyRound },
  { id: "memory", route: "/config/memory", label: "web.nav.memory", icon: Brain },
];

const isUnder = (pathname: string, route: string) => pathname === route || pathname.startsWith(`${route}/`);

function NavLink({ item, badge }: { item: NavItem; badge?: ReactNode }) {
  const pathname = usePathname();
  const Icon = item.icon;
  const active = isUnder(pathname, item.route);
  return (
    <li>
      <ClientLink
        href={item.route}
        className={LINK_CLASS}
        aria-current={active ? "page" : undefined}
        data-testid={`sidebar-nav-${item.id}`}
      >
        <Icon size={16} aria-hidden="true" />
        <span className={LABEL_CLASS}>{t(item.label)}</span>
        {badge}
      </ClientLink>
    </li>
  );
}

function IdeasBadge() {
  const api = useApplicationApi();
  const ideas = useQuery({ queryKey: queryKeys.ideas, queryFn: ({ signal }) => api.listIdeas({ signal }) });
  const count = ideas.data?.new_count ?? 0;
  return count > 0 ? (
    <span
      className="min-w-[18px] rounded-[9px] bg-sidebar-primary px-1.5 text-center text-[11px] leading-[18px] font-semibold text-sidebar-primary-foreground"
      data-testid="sidebar-ideas-badge"
    >
      {count}
    </span>
  ) : null;
}

function AgentCard() {
  const config = useAgentConfig();
  const name = agentDisplayName(config.data);
  const status = t(config.data?.autonomy.paused ? "status.paused" : "status.ready");
  const homeChatId = useHomeChat().data?.chat_id;
  const marks = conversationMarks(useNotificationConversations().data, homeChatId ?? "");
  const unread = homeChatId !== undefined && (marks.unread || marks.pendingApproval);
  return (
    <ClientLink
      href="/home"
      className={`${PLAIN_ROW_CLASS} mb-2 py-2 ${CURRENT_CLASS}`}
      aria-label={t(unread ? "agent.cardLabelUnread" : "agent.cardLabel", { name, status })}
      aria-current={usePathname() === "/home" ? "page" : undefined}
      data-testid="sidebar-agent-card"
    >
      <span
        className="grid h-8 flex-[0_0_32px] place-items-center rounded-full bg-sidebar-primary font-semibold text-sidebar-primary-foreground"
        aria-hidden="true"
      >
        {name.slice(0, 1).toUpperCase()}
      </span>
      <span className="grid min-w-0">
        <span className="truncate font-semibold">{name}</span>
        <span className="text-[12px] text-muted-foreground">{status}</span>
      </span>
      {unread && (
        <span className="ml-auto size-2 flex-none rounded-full bg-sidebar-primary" data-testid="agent-card-unread" />
      )}
    </ClientLink>
  );
}

function MainNav() {
  return (
    <>
      <AgentCard />
      <ul className={LIST_CLASS}>
        {MAIN_ITEMS.map((item) => (
          <NavLink key={item.id} item={item} badge={item.id === "ideas" ? <IdeasBadge /> : undefined} />
        ))}
      </ul>
      <NavSideChats />
    </>
  );
}

function SettingsNav() {
  const name = agentDisplayName(useAgentConfig().data);
  return (
    <>
      <ul className={LIST_CLASS}>
        {SETTINGS_ITEMS.map((item) => (
          <NavLink key={item.id} item={item} />
        ))}
      </ul>
      <h3 className="mx-2.5 mt-4 mb-1.5 text-[12px] font-medium text-muted-foreground">{name}</h3>
      <ul className={LIST_CLASS}>
        {AGENT_SETTINGS_ITEMS.map((item) => (
          <NavLink key={item.id} item={item} />
        ))}
      </ul>
    </>
  );
}

function AccountMenu() {
  const runtime = useApplicationRuntime();
  const navigation = useRouter();
  const config = useAgentConfig();
  const shownName = config.data?.user.name.trim() || runtime.account.email || "";
  return (
    <Menu.Root>
      <Menu.Trigger className={`${PLAIN_ROW_CLASS} py-[7px]`} data-testid="account-menu">
        <UserRound size={16} aria-hidden="true" />
        <span className={LABEL_CLASS}>{shownName}</span>
        <ChevronsUpDown size={14} aria-hidden="true" />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="top" align="start" sideOffset={6}>
          <Menu.Popup className={`min-w-[180px] ${POPUP_CLASS}`} data-testid="account-menu-popup">
            <Menu.Item
              className={MENU_ITEM_CLASS}
              data-testid="account-menu-settings"
              onClick={() => navigation.push("/config/account")}
            >
              <Settings size={15} aria-hidden="true" />
              {t("web.nav.settings")}
            </Menu.Item>
            <Menu.Item
              className={MENU_ITEM_CLASS}
              data-testid="account-menu-sign-out"
              onClick={() => {
                runtime.account.signOut().catch((error: unknown) => {
                  toast.error(errorText(error));
                });
              }}
            >
              <LogOut size={15} aria-hidden="true" />
              {t("web.nav.signOut")}
            </Menu.Item>
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}

/** The sidebar: the agent and its screens, or the settings pages under "/config"; the account and actions below. */
export function Sidebar({ header }: { header?: ReactNode }) {
  const { open, narrow } = useSidebar();
  const pathname = usePathname();
  const navigation = useRouter();
  const search = useSearchDialog();
  const compose = useComposeSideChat(navigation.push);
  const settings = isUnder(pathname, "/config");
  return (
    <aside
      className={`z-20 flex w-[var(--sidebar-width)] flex-[0_0_var(--sidebar-width)] flex-col border-r border-sidebar-border bg-sidebar text-sidebar-foreground transition-[margin-left,translate] duration-200 ease-[ease] motion-reduce:transition-none ${sidebarPlacement(open, narrow)}`}
      data-open={open}
      data-testid="sidebar"
      aria-hidden={!open}
      inert={!open}
    >
      <div className="flex-[0_0_var(--header-height)]">{header}</div>
      <nav className="flex-1 overflow-y-auto px-2.5 py-1" data-section={settings ? "settings" : "agent"}>
        {settings ? <SettingsNav /> : <MainNav />}
      </nav>
      <footer className="grid grid-cols-[minmax(0,1fr)] gap-1.5 border-t border-sidebar-border p-2.5">
        <AccountMenu />
        <div className="flex gap-1.5">
          <button
            type="button"
            className={`${ROW_CLASS} flex-1 rounded-full border border-sidebar-border py-[7px] text-[13px] text-muted-foreground`}
            data-testid="sidebar-search"
            onClick={() => search.setOpen(true)}
          >
            <Search size={15} aria-hidden="true" />
            <span>{t("search.title")}</span>
          </button>
          <button
            type="button"
            className={ICON_BUTTON_CLASS}
            aria-label={t("sideChats.new")}
            title={t("sideChats.new")}
            data-testid="sidebar-compose"
            disabled={compose.pending}
            onClick={compose.compose}
          >
            <SquarePen size={16} aria-hidden="true" />
          </button>
        </div>
      </footer>
    </aside>
  );
}
