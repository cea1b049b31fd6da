/** The app directory's queries: categories, featured apps, a collection's apps and a category's or search's apps. */
import { useInfiniteQuery, useQueries, useQuery } from "@tanstack/react-query";
import { useApplicationApi, type App } from "@lumaro/client";
import { FEATURED_APPS, roundRobin, uniqueBySlug } from "./app-directory";

const CATEGORIES_FRESH_MS = 30 * 60_000;

export function useAppCategories() {
  const api = useApplicationApi();
  return useQuery({
    queryKey: ["integrations", "categories"],
    queryFn: ({ signal }) => api.listIntegrationCategories({ signal }),
    staleTime: CATEGORIES_FRESH_MS,
    retry: false,
  });
}

const contains = (app: App, search: string) =>
  `${app.name}\n${app.description ?? ""}`.toLowerCase().includes(search.toLowerCase());

/** The featured apps that answered to their own slug, and match the search. */
export function useFeaturedApps(search: string) {
  const api = useApplicationApi();
  const answers = useQueries({
    queries: FEATURED_APPS.map((slug) => ({
      queryKey: ["integrations", "browse", { search: slug }],
      queryFn: ({ signal }: { signal: AbortSignal }) => api.browseIntegrations({ search: slug }, { signal }),
      retry: false,
    })),
  });
  const apps = answers
    .map((answer, index) => answer.data?.items.find((app) => app.slug === FEATURED_APPS[index]))
    .filter((app): app is App => app !== undefined && contains(app, search));
  return {
    apps,
    pending: answers.some((answer) => answer.isPending),
    failed: answers.some((answer) => answer.isError),
    retry: () => answers.forEach((answer) => void answer.refetch()),
  };
}

/** Each category's next cursor; null asks every category for its first page. */
type Cursors = Readonly<Record<string, string>> | null;

/** A collection's apps: its categories asked together, merged in turn, the next page only of those with more. */
export function useCollectionApps(collection: string, categories: readonly string[], search: string) {
  const api = useApplicationApi();
  const query = useInfiniteQuery({
    queryKey: ["integrations", "collection", collection, categories, search],
    initialPageParam: null as Cursors,
    queryFn: async ({ pageParam, signal }) => {
      const asked =
        pageParam === null ? categories.map((slug) => [slug, undefined] as const) : Object.entries(pageParam);
      const pages = await Promise.all(
        asked.map(([category, cursor]) => api.browseIntegrations({ category, search, cursor }, { signal })),
      );
      const cursors: Record<string, string> = {};
      pages.forEach((page, index) => {
        if (page.next_cursor) cursors[asked[index]![0]] = page.next_cursor;
      });
      return { items: roundRobin(pages.map((page) => page.items)), cursors };
    },
    getNextPageParam: (last) => (Object.keys(last.cursors).length > 0 ? last.cursors : undefined),
    enabled: categories.length > 0,
    retry: false,
  });
  return { query, apps: uniqueBySlug(query.data?.pages.flatMap((page) => page.items) ?? []) };
}

/** The directory's apps of a category (or of all) matching the search, page after page. */
export function useDirectoryApps(category: string | undefined, search: string) {
  const api = useApplicationApi();
  const query = useInfiniteQuery({
    queryKey: ["integrations", "directory", { category, search }],
    initialPageParam: undefined as string | undefined,
    queryFn: ({ pageParam, signal }) => api.browseIntegrations({ category, search, cursor: pageParam }, { signal }),
    getNextPageParam: (last) => last.next_cursor ?? undefined,
    retry: false,
  });
  return { query, apps: uniqueBySlug(query.data?.pages.flatMap((page) => page.items) ?? []) };
}
