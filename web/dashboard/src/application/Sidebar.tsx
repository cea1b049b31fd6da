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
import { t, type MessageKey } from "@lumaro/localization";
import { agentDisplayName } from "../components/agent/usePauseAgent";
import { useSearchDialog } from "../components/search/SearchProvider";
import { useComposeSideChat } from "../components/side-chats/useComposeSideChat";
import { useAgentConfig } from "../hooks/platform";
import { queryKeys } from "../lib/query-keys";
import { useApplicationRuntime } from "./runtime";
import { useSidebar } from "./sidebar-state";
import { ClientLink, usePathname, useRouter } from "./use-navigation";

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
        className="app-sidebar__link"
        aria-current={active ? "page" : undefined}
        data-testid={`sidebar-nav-${item.id}`}
      >
        <Icon size={16} aria-hidden="true" />
        <span className="app-sidebar__label">{t(item.label)}</span>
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
    <span className="app-sidebar__badge" data-testid="sidebar-ideas-badge">
      {count}
    </span>
  ) : null;
}

function AgentCard() {
  const config = useAgentConfig();
  const name = agentDisplayName(config.data);
  const status = t(config.data?.autonomy.paused ? "status.paused" : "status.ready");
  return (
    <ClientLink
      href="/home"
      className="app-sidebar__agent"
      aria-label={t("agent.cardLabel", { name, status })}
      aria-current={usePathname() === "/home" ? "page" : undefined}
      data-testid="sidebar-agent-card"
    >
      <span className="app-sidebar__avatar" aria-hidden="true">
        {name.slice(0, 1).toUpperCase()}
      </span>
      <span className="app-sidebar__agent-text">
        <span className="app-sidebar__agent-name">{name}</span>
        <span className="app-sidebar__agent-status">{status}</span>
      </span>
    </ClientLink>
  );
}

function MainNav() {
  return (
    <>
      <AgentCard />
      <ul className="app-sidebar__list">
        {MAIN_ITEMS.map((item) => (
          <NavLink key={item.id} item={item} badge={item.id === "ideas" ? <IdeasBadge /> : undefined} />
        ))}
      </ul>
    </>
  );
}

function SettingsNav() {
  const name = agentDisplayName(useAgentConfig().data);
  return (
    <>
      <ul className="app-sidebar__list">
        {SETTINGS_ITEMS.map((item) => (
          <NavLink key={item.id} item={item} />
        ))}
      </ul>
      <h3 className="app-sidebar__group">{name}</h3>
      <ul className="app-sidebar__list">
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
      <Menu.Trigger className="app-sidebar__account" data-testid="account-menu">
        <UserRound size={16} aria-hidden="true" />
        <span className="app-sidebar__label">{shownName}</span>
        <ChevronsUpDown size={14} aria-hidden="true" />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="top" align="start" sideOffset={6}>
          <Menu.Popup className="app-menu" data-testid="account-menu-popup">
            <Menu.Item className="app-menu__item" data-testid="account-menu-settings" onClick={() => navigation.push("/config/account")}>
              <Settings size={15} aria-hidden="true" />
              {t("web.nav.settings")}
            </Menu.Item>
            <Menu.Item
              className="app-menu__item"
              data-testid="account-menu-sign-out"
              onClick={() => {
                runtime.account.signOut().catch((error: unknown) => {
                  toast.error(error instanceof Error ? error.message : String(error));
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
  const { open } = useSidebar();
  const pathname = usePathname();
  const navigation = useRouter();
  const search = useSearchDialog();
  const compose = useComposeSideChat(navigation.push);
  const settings = isUnder(pathname, "/config");
  return (
    <aside className="app-sidebar" data-open={open} data-testid="sidebar" aria-hidden={!open} inert={!open}>
      <div className="app-sidebar__header">{header}</div>
      <nav className="app-sidebar__nav" data-section={settings ? "settings" : "agent"}>
        {settings ? <SettingsNav /> : <MainNav />}
      </nav>
      <footer className="app-sidebar__footer">
        <AccountMenu />
        <div className="app-sidebar__actions">
          <button type="button" className="app-sidebar__search" data-testid="sidebar-search" onClick={() => search.setOpen(true)}>
            <Search size={15} aria-hidden="true" />
            <span>{t("search.title")}</span>
          </button>
          <button
            type="button"
            className="icon-button"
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
