import { Upload } from "lucide-react";
import { useRef, useState, type ReactNode } from "react";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useAgentName, useHomeChat } from "../../hooks/platform";
import {
  groupByDay,
  isFiltered,
  LIBRARY_DATES,
  LIBRARY_ORIGINS,
  LIBRARY_TYPES,
  MAX_SEARCH_CHARS,
  NO_FILTERS,
  type LibraryDate,
  type LibraryFilters,
  type LibraryLayout,
  type LibraryOrigin,
  type LibraryType,
} from "../../lib/files/library-filters";
import { LibraryFileItem } from "./LibraryFileItem";
import { useLibraryFiles } from "./useLibraryFiles";
import { useLibraryLayout } from "./useLibraryLayout";
import { useLibraryUpload } from "./useLibraryUpload";

const SELECT_CLASS = "rounded-full border border-border bg-background px-2.5 py-1 text-[12px]";

function typeLabel(type: LibraryType): string {
  return t(`library.type.${type}`);
}

function dateLabel(date: LibraryDate): string {
  if (date === "any") return t("library.date.any");
  if (date === "year") return t("library.date.year");
  return t("library.date.days", { count: date === "week" ? 7 : 30 });
}

function Chip<T extends string>({
  label,
  value,
  options,
  text,
  onChange,
}: {
  label: string;
  value: T;
  options: readonly T[];
  text(option: T): string;
  onChange(value: T): void;
}) {
  return (
    <select
      className={SELECT_CLASS}
      aria-label={label}
      value={value}
      onChange={(event) => onChange(event.target.value as T)}
    >
      {options.map((option) => (
        <option key={option} value={option}>
          {text(option)}
        </option>
      ))}
    </select>
  );
}

function LayoutSwitch({ layout, onChange }: { layout: LibraryLayout; onChange(layout: LibraryLayout): void }) {
  return (
    <div role="radiogroup" aria-label={t("library.layout")} className="flex gap-1">
      {(["grid", "list"] as const).map((each) => (
        <button
          key={each}
          type="button"
          role="radio"
          aria-checked={layout === each}
          className={`${SECONDARY_BUTTON_CLASS} ${layout === each ? "bg-accent" : ""}`}
          onClick={() => onChange(each)}
        >
          {t(`library.layout.${each}`)}
        </button>
      ))}
    </div>
  );
}

function LibraryBody({
  filters,
  layout,
  agentName,
}: {
  filters: LibraryFilters;
  layout: LibraryLayout;
  agentName: string;
}) {
  const files = useLibraryFiles(filters);
  if (files.isPending) {
    return (
      <div role="status" aria-label={t("library.loading")} className="grid gap-2">
        {Array.from({ length: 4 }, (_, index) => (
          <div key={index} className="h-14 animate-pulse rounded-xl bg-muted" />
        ))}
      </div>
    );
  }
  if (files.isError) {
    return (
      <StatePlaceholder
        alert
        title={t("library.failed.title")}
        detail={t("library.failed.detail")}
        actionLabel={t("library.retry")}
        onAction={() => void files.refetch()}
      />
    );
  }
  const items = files.data.pages.flatMap((page) => page.items);
  if (items.length === 0) {
    return isFiltered(filters) ? (
      <StatePlaceholder title={t("library.noMatches.title")} detail={t("library.noMatches.detail")} />
    ) : (
      <StatePlaceholder title={t("library.empty.title")} detail={t("library.empty.detail", { name: agentName })} />
    );
  }
  const listClass = layout === "grid" ? "grid grid-cols-[repeat(auto-fill,minmax(220px,1fr))] gap-2" : "grid gap-1.5";
  return (
    <div className="grid gap-5" data-testid="library-files" data-layout={layout}>
      {groupByDay(items, new Date()).map((group) => (
        <section key={group.heading} aria-label={group.heading}>
          <h2 className="mx-0 mt-0 mb-2 text-[13px] font-semibold text-muted-foreground">{group.heading}</h2>
          <ul className={`m-0 list-none p-0 ${listClass}`}>
            {group.files.map((file) => (
              <LibraryFileItem key={file.id} file={file} layout={layout} />
            ))}
          </ul>
        </section>
      ))}
      {files.isFetchNextPageError && (
        <p role="alert" className="m-0 text-[13px] text-muted-foreground">
          {t("library.moreFailed")}
        </p>
      )}
      {files.hasNextPage && (
        <button
          type="button"
          className={`${SECONDARY_BUTTON_CLASS} justify-self-center`}
          disabled={files.isFetchingNextPage}
          onClick={() => void files.fetchNextPage()}
        >
          {files.isFetchingNextPage ? t("library.loadingMore") : t("library.loadMore")}
        </button>
      )}
    </div>
  );
}

function Header({ children, description }: { children: ReactNode; description: string }) {
  return (
    <header className="flex items-start gap-3">
      <div className="min-w-0 flex-1">
        <h1 className="m-0 text-[22px] font-semibold">{t("web.pageTitle.library")}</h1>
        <p className="mx-0 mt-1 mb-0 text-[13px] text-muted-foreground">{description}</p>
      </div>
      {children}
    </header>
  );
}

/** Every file of the user's agent: searched, filtered, grouped by day, uploaded, renamed and deleted. */
export function LibraryScreen() {
  const name = useAgentName();
  const agentName = name?.trim() ? name.trim() : t("library.from.agentFallback");
  const home = useHomeChat();
  const { upload, uploading, ready } = useLibraryUpload(home.data?.chat_id);
  const picker = useRef<HTMLInputElement | null>(null);
  const [filters, setFilters] = useState<LibraryFilters>(NO_FILTERS);
  const [layout, setLayout] = useLibraryLayout();
  const set = (change: Partial<LibraryFilters>) => setFilters((current) => ({ ...current, ...change }));
  return (
    <div className="mx-auto grid w-full max-w-[960px] gap-4 px-6 py-6" data-testid="library-screen">
      <Header
        description={name?.trim() ? t("library.description", { name: agentName }) : t("library.descriptionNoName")}
      >
        <button
          type="button"
          className={`${BUTTON_CLASS} inline-flex items-center gap-1.5`}
          disabled={uploading || !ready}
          onClick={() => picker.current?.click()}
        >
          <Upload size={14} aria-hidden="true" />
          {t("library.upload")}
        </button>
        <input
          ref={picker}
          type="file"
          multiple
          hidden
          data-testid="library-upload-input"
          onChange={(event) => {
            upload(Array.from(event.target.files ?? []));
            event.target.value = "";
          }}
        />
      </Header>
      <input
        type="search"
        className="w-full rounded-lg border border-border bg-background px-3 py-1.5 text-[13px]"
        placeholder={t("library.search")}
        aria-label={t("library.search")}
        maxLength={MAX_SEARCH_CHARS}
        value={filters.search}
        onChange={(event) => set({ search: event.target.value })}
      />
      <div className="flex flex-wrap items-center gap-2">
        <div role="group" aria-label={t("library.filters")} className="flex flex-1 flex-wrap gap-2">
          <Chip
            label={t("library.type")}
            value={filters.type}
            options={LIBRARY_TYPES}
            text={typeLabel}
            onChange={(type) => set({ type })}
          />
          <Chip<LibraryOrigin>
            label={t("library.from")}
            value={filters.origin}
            options={LIBRARY_ORIGINS}
            text={(origin) => (origin === "agent" ? agentName : t(`library.from.${origin}`))}
            onChange={(origin) => set({ origin })}
          />
          <Chip
            label={t("library.date")}
            value={filters.date}
            options={LIBRARY_DATES}
            text={dateLabel}
            onChange={(date) => set({ date })}
          />
        </div>
        <LayoutSwitch layout={layout} onChange={setLayout} />
      </div>
      <LibraryBody filters={filters} layout={layout} agentName={agentName} />
    </div>
  );
}
