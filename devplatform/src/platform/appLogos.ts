/** Logos of the catalogue's apps, drawn here: a rounded tile in the app's colour with its initial. */

const COLOURS = ['#d93025', '#1a73e8', '#188038', '#f29900', '#9334e6', '#24292f'];

function colourOf(slug: string): string {
  let sum = 0;
  for (const char of slug) sum = (sum * 31 + char.charCodeAt(0)) % 997;
  return COLOURS[sum % COLOURS.length]!;
}

/** The app's logo as an image address the desktop app may load (a data address: no image host needed). */
export function appLogo(slug: string, name: string): string {
  const initial = (name.trim()[0] ?? '?').toUpperCase().replace(/[&<>"']/g, '');
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32">` +
    `<rect width="32" height="32" rx="7" fill="${colourOf(slug)}"/>` +
    `<text x="16" y="22" font-family="sans-serif" font-size="17" font-weight="600" fill="#fff" text-anchor="middle">${initial}</text>` +
    `</svg>`;
  return `data:image/svg+xml;base64,${Buffer.from(svg).toString('base64')}`;
}
