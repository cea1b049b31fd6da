/**
 * The request function of the feature screens: "/api/<endpoint>" paths map
 * onto the platform's "/v1/<endpoint>", with the bearer token and the
 * interface language, and one retry with a refreshed token after a 401.
 */

export interface RequestTokenSource {
  getAccessToken(forceRefresh: boolean): Promise<string> | string;
}

export type ApplicationRequest = (path: string, init?: RequestInit) => Promise<Response>;

const PLACEHOLDER_ORIGIN = "https://application.invalid";
const ROUTES = [
  /^agents(\/.*)?$/,
  /^account$/,
  /^account\/deletion$/,
  /^me$/,
  /^models$/,
  /^roles$/,
  /^signups$/,
  /^onboarding\/catalog$/,
];
const PUBLIC_ROUTES = new Set(["onboarding/catalog"]);

export class ApplicationRequestError extends Error {
  override name = "ApplicationRequestError";
}

function cancelled(): DOMException {
  return new DOMException("Request cancelled", "AbortError");
}

/** The platform address a screen's "/api/" path stands for, and whether it is public. */
export function applicationTarget(platformUrl: string, path: string): { url: string; isPublic: boolean } {
  if (!path.startsWith("/api/"))
    throw new ApplicationRequestError("The application request must target the platform API.");
  const resolved = new URL(path, PLACEHOLDER_ORIGIN);
  if (resolved.origin !== PLACEHOLDER_ORIGIN || resolved.hash !== "" || path.includes("#")) {
    throw new ApplicationRequestError("The application request URL is invalid.");
  }
  const endpoint = resolved.pathname.startsWith("/api/") ? resolved.pathname.slice("/api/".length) : null;
  if (endpoint === null || !ROUTES.some((route) => route.test(endpoint))) {
    throw new ApplicationRequestError("This API route is unavailable in the desktop application.");
  }
  const base = platformUrl.endsWith("/") ? platformUrl : `${platformUrl}/`;
  return { url: new URL(`v1/${endpoint}${resolved.search}`, base).href, isPublic: PUBLIC_ROUTES.has(endpoint) };
}

export function createApplicationRequest(
  platformUrl: string,
  auth: RequestTokenSource,
  fetchImpl: typeof fetch,
  languageTag: () => string,
): ApplicationRequest {
  return async (path, init = {}) => {
    const { url, isPublic } = applicationTarget(platformUrl, path);
    const withHeaders = (extra: Record<string, string>): RequestInit => {
      const headers = new Headers(init.headers);
      for (const [name, value] of Object.entries(extra)) headers.set(name, value);
      return { ...init, headers };
    };
    if (isPublic) return fetchImpl(url, withHeaders({ "Accept-Language": languageTag() }));
    for (let attempt = 0; ; attempt += 1) {
      if (init.signal?.aborted) throw cancelled();
      const token = await auth.getAccessToken(attempt === 1);
      const response = await fetchImpl(
        url,
        withHeaders({ Authorization: `Bearer ${token}`, "Accept-Language": languageTag() }),
      );
      if (response.status !== 401 || attempt === 1) return response;
      await response.body?.cancel().catch(() => undefined);
    }
  };
}
