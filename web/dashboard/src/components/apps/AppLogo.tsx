/** An app's logo, from the app record or the connector provider's logo service, with an icon when it can't load. */
import { Blocks } from "lucide-react";
import { LogoImage } from "@lumaro/ui";

/** The connector provider's logo service, the image host the content policy lets app logos load from. */
export const CONNECTOR_LOGO_HOST = "https://logos.composio.dev";

export function appLogoSource(app: { slug: string; logo: string | null }): string {
  const logo = app.logo?.trim();
  return logo ? logo : `${CONNECTOR_LOGO_HOST}/${encodeURIComponent(app.slug)}`;
}

export function AppLogo({ app, size = 28 }: { app: { slug: string; logo: string | null }; size?: number }) {
  return (
    <LogoImage
      src={appLogoSource(app)}
      size={size}
      className="rounded-lg"
      testId="app-logo"
      fallback={
        <span
          aria-hidden="true"
          data-testid="app-logo-fallback"
          className="grid flex-none place-items-center rounded-lg bg-muted text-muted-foreground"
          style={{ width: size, height: size }}
        >
          <Blocks size={Math.round(size * 0.55)} />
        </span>
      }
    />
  );
}
