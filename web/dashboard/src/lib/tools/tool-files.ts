/** Which files are apps the agent built: a page ending ".app.html" sent as HTML or as bare bytes. */
const APP_PAGE_TYPES = new Set(["text/html", "application/octet-stream"]);

export function isAppPage(file: { readonly filename: string; readonly media_type: string }): boolean {
  return file.filename.toLowerCase().endsWith(".app.html") && APP_PAGE_TYPES.has(file.media_type.toLowerCase());
}
