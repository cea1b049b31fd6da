import { AppsScreen } from "./AppsScreen";

/** The Browse tab showing one category, a collection or the featured apps. */
export function AppsCategoryScreen({ category }: { category: string }) {
  return <AppsScreen category={category} />;
}
