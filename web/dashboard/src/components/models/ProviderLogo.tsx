import { LogoImage } from "@lumaro/ui";
import { OWN_ICON, OWN_PROVIDER, providerLogoUrl } from "../../lib/models/providerLogos";

export interface ProviderLogoProps {
  readonly provider: string;
  readonly name: string;
  readonly size?: number;
}

/** The provider's logo: the product's own icon, the catalogue's logo, or the name's first letter. */
export function ProviderLogo({ provider, name, size = 18 }: ProviderLogoProps) {
  return (
    <LogoImage
      src={provider === OWN_PROVIDER ? OWN_ICON : providerLogoUrl(provider)}
      size={size}
      className={provider === OWN_PROVIDER ? "" : "dark:invert"}
      testId="provider-logo"
      fallback={
        <span
          aria-hidden="true"
          className="grid flex-none place-items-center rounded bg-muted text-[10px] font-semibold text-muted-foreground"
          style={{ width: size, height: size }}
          data-testid="provider-logo"
        >
          {name.slice(0, 1).toUpperCase()}
        </span>
      }
    />
  );
}
