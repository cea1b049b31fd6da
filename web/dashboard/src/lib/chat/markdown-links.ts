/**
 * Where the agent's links and images may lead. Every address here is agent
 * text: a link stays a link only for the web and mail, and an image shows
 * only from bytes already in the page.
 */

/** Relative addresses are read against this base, so that they count as web links. */
const PLACEHOLDER_BASE = "https://placeholder.invalid/";
const LINK_SCHEMES = new Set(["http:", "https:", "mailto:"]);
const DATA_IMAGE = /^data:image\/[a-z0-9.+-]+[;,]/i;

function parse(address: string, base?: string): URL | null {
  try {
    return new URL(address.trim(), base);
  } catch {
    return null;
  }
}

/** Whether an address in the agent's text is shown as a link at all. */
export function keepsLink(address: string | null | undefined): boolean {
  if (address == null || address.trim() === "") return false;
  const url = parse(address, PLACEHOLDER_BASE);
  return url !== null && LINK_SCHEMES.has(url.protocol);
}

/** The address a click may open outside the app: absolute web and mail addresses only. */
export function externalTarget(address: string | null | undefined): string | null {
  if (address == null) return null;
  const url = parse(address);
  return url !== null && LINK_SCHEMES.has(url.protocol) ? url.href : null;
}

export function isShownImage(address: string | null | undefined): boolean {
  if (address == null) return false;
  const trimmed = address.trim();
  return DATA_IMAGE.test(trimmed) || trimmed.toLowerCase().startsWith("blob:");
}

export type ImageView =
  | { readonly kind: "image"; readonly src: string; readonly alt: string }
  | { readonly kind: "link"; readonly href: string; readonly label: string }
  | { readonly kind: "text"; readonly label: string };

/** An image of the agent's text: shown, turned into a link to its address, or its alt text alone. */
export function imageView(src: string | null | undefined, alt: string | null | undefined): ImageView {
  const label = alt?.trim() ?? "";
  if (src != null && isShownImage(src)) return { kind: "image", src: src.trim(), alt: label };
  if (src != null && keepsLink(src))
    return { kind: "link", href: src.trim(), label: label === "" ? src.trim() : label };
  return { kind: "text", label };
}
