/** The Browse tab: search, category chips, then the overview, the featured apps, a collection or a category. */
import { useDeferredValue, useState, type ReactNode } from "react";
import type { App } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { ClientLink, useRouter } from "../../application/use-navigation";
import { ListSkeleton } from "../permissions/SettingsPage";
import { AppLink, AppsLoadFailed, appPage } from "./AppParts";
import {
  COLLECTION_PREVIEW,
  COLLECTIONS,
  FEATURED_PREVIEW,
  categoryLabel,
  collectionCategories,
  type CollectionSlug,
} from "./app-directory";
import { appConnectionStatus } from "./app-status";
import { SearchField } from "./SearchField";
import { useAppCategories, useCollectionApps, useDirectoryApps, useFeaturedApps } from "./useAppDirectory";

const COLLECTION_PREFIX = "collection-";
const CHIP_CLASS = "rounded-full border border-border px-3 py-1 text-[12px] text-inherit no-underline";
const LIST_CLASS = "m-0 grid list-none divide-y divide-border rounded-xl border border-border p-0";

export function AppsDirectory({ category }: { category?: string }) {
  const [text, setText] = useState("");
  const search = useDeferredValue(text).trim();
  const collection = category?.startsWith(COLLECTION_PREFIX)
    ? (category.slice(COLLECTION_PREFIX.length) as CollectionSlug)
    : undefined;
  let body: ReactNode;
  if (category === "featured") body = <FeaturedApps search={search} limit={Infinity} />;
  else if (collection) body = <CollectionApps collection={collection} search={search} />;
  else if (category !== undefined || search !== "")
    body = <DirectoryApps category={category === "all" ? undefined : category} search={search} />;
  else body = <Overview />;
  return (
    <>
      <SearchField label={t("apps.directory.search")} value={text} onChange={setText} />
      <CategoryChips category={category} />
      {body}
    </>
  );
}

function CategoryChips({ category }: { category?: string }) {
  const router = useRouter();
  const categories = useAppCategories();
  const chip = (href: string, label: string, current: boolean) => (
    <ClientLink key={href} href={href} className={`${CHIP_CLASS} ${current ? "bg-accent font-semibold" : ""}`}>
      {label}
    </ClientLink>
  );
  return (
    <nav aria-label={t("apps.directory.categories")} className="mb-4 flex flex-wrap items-center gap-1.5">
      {chip("/apps?tab=browse", t("apps.directory.all"), category === undefined)}
      {chip("/apps/category/featured", t("apps.directory.featured"), category === "featured")}
      {COLLECTIONS.map(({ slug }) =>
        chip(
          `/apps/category/${COLLECTION_PREFIX}${slug}`,
          t(`apps.collection.${slug}`),
          category === COLLECTION_PREFIX + slug,
        ),
      )}
      <select
        aria-label={t("apps.directory.moreCategories")}
        className="rounded-full border border-border bg-transparent px-2 py-1 text-[12px]"
        value=""
        onChange={(event) => router.push(`/apps/category/${encodeURIComponent(event.target.value)}`)}
      >
        <option value="">{t("apps.directory.moreCategories")}</option>
        {(categories.data ?? []).map((entry) => (
          <option key={entry.slug} value={entry.slug}>
            {categoryLabel(entry.name)}
          </option>
        ))}
      </select>
    </nav>
  );
}

function Overview() {
  const categories = useAppCategories();
  return (
    <>
      <Section title={t("apps.directory.featured")} href="/apps/category/featured">
        <FeaturedApps search="" limit={FEATURED_PREVIEW} />
      </Section>
      {COLLECTIONS.map(({ slug }) => {
        const members = collectionCategories(categories.data ?? [], slug);
        if (members.length === 0) return null;
        return <CollectionPreview key={slug} collection={slug} categories={members.map((entry) => entry.slug)} />;
      })}
    </>
  );
}

function Section({ title, href, children }: { title: string; href: string; children: ReactNode }) {
  return (
    <section className="mb-6" data-testid={`apps-section-${href.split("/").pop()}`}>
      <div className="mb-2 flex items-center justify-between">
        <h2 className="m-0 text-[14px] font-semibold">{title}</h2>
        <ClientLink href={href} className="text-[12px] font-medium text-primary">
          {t("apps.directory.seeAll")}
        </ClientLink>
      </div>
      {children}
    </section>
  );
}

function CollectionPreview({ collection, categories }: { collection: CollectionSlug; categories: string[] }) {
  const { apps } = useCollectionApps(collection, categories, "");
  if (apps.length === 0) return null;
  return (
    <Section title={t(`apps.collection.${collection}`)} href={`/apps/category/${COLLECTION_PREFIX}${collection}`}>
      <AppList apps={apps.slice(0, COLLECTION_PREVIEW)} />
    </Section>
  );
}

function FeaturedApps({ search, limit }: { search: string; limit: number }) {
  const featured = useFeaturedApps(search);
  if (featured.apps.length > 0) return <AppList apps={featured.apps.slice(0, limit)} />;
  if (featured.pending) return <ListSkeleton rows={3} />;
  if (featured.failed)
    return (
      <StatePlaceholder
        alert
        title={t("apps.directory.featuredFailed")}
        actionLabel={t("common.tryAgain")}
        onAction={featured.retry}
      />
    );
  return <StatePlaceholder title={t(search ? "apps.directory.featuredNoMatch" : "apps.directory.chooseCategory")} />;
}

function CollectionApps({ collection, search }: { collection: CollectionSlug; search: string }) {
  const categories = useAppCategories();
  const members = collectionCategories(categories.data ?? [], collection).map((entry) => entry.slug);
  const { query, apps } = useCollectionApps(collection, members, search);
  if (categories.isPending || (members.length > 0 && query.isPending)) return <ListSkeleton rows={4} />;
  return <PagedApps query={query} apps={apps} />;
}

function DirectoryApps({ category, search }: { category?: string; search: string }) {
  const { query, apps } = useDirectoryApps(category, search);
  if (query.isPending) return <ListSkeleton rows={4} />;
  return <PagedApps query={query} apps={apps} />;
}

interface PagedQuery {
  readonly isError: boolean;
  readonly isFetchNextPageError: boolean;
  readonly hasNextPage: boolean;
  readonly isFetchingNextPage: boolean;
  refetch(): unknown;
  fetchNextPage(): unknown;
}

function PagedApps({ query, apps }: { query: PagedQuery; apps: readonly App[] }) {
  if (query.isError && !query.isFetchNextPageError) return <AppsLoadFailed onRetry={() => void query.refetch()} />;
  if (apps.length === 0)
    return <StatePlaceholder title={t("apps.directory.noneFound")} detail={t("apps.directory.noneFoundCategory")} />;
  return (
    <>
      <AppList apps={apps} />
      {query.isFetchNextPageError && <p className="text-[12px] text-destructive">{t("apps.directory.moreFailed")}</p>}
      {query.hasNextPage && (
        <button
          type="button"
          className={`${SECONDARY_BUTTON_CLASS} mt-3`}
          disabled={query.isFetchingNextPage}
          onClick={() => void query.fetchNextPage()}
        >
          {query.isFetchingNextPage ? t("apps.directory.loading") : t("apps.directory.showMore")}
        </button>
      )}
    </>
  );
}

function AppList({ apps }: { apps: readonly App[] }) {
  return (
    <ul className={LIST_CLASS} data-testid="apps-directory">
      {apps.map((app) => (
        <DirectoryRow key={app.slug} app={app} />
      ))}
    </ul>
  );
}

function DirectoryRow({ app }: { app: App }) {
  const status = appConnectionStatus(app);
  return (
    <li className="flex items-center gap-3 px-3 py-2.5" data-app={app.slug}>
      <AppLink app={app} detail={app.description ?? app.categories.map((category) => category.name).join(", ")} />
      {status === "connected" ? (
        <span className="text-[12px] text-muted-foreground">{t("apps.accountStatus.connected")}</span>
      ) : (
        <ClientLink href={`${appPage(app.slug)}?connect=1`} className="text-[12px] font-medium text-primary">
          {t(status === "reconnect" ? "apps.reconnect" : "apps.connect")}
        </ClientLink>
      )}
    </li>
  );
}
