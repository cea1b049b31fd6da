import { ScreenPlaceholder } from "../placeholder/ScreenPlaceholder";

export function AppScreen({ slug }: { slug: string }) {
  return <ScreenPlaceholder name="app" title={slug} detail={slug} />;
}
