/**
 * Texts of the consent banner and the settings switch, by message key, in English and Spanish.
 * These keys belong in the web catalogue of the localization package; until it is wired in, the
 * components look them up here (or through the `t` function they are given).
 */

export const ANALYTICS_MESSAGES = {
  en: {
    "web.analytics.banner.label": "Cookie choice",
    "web.analytics.banner.title": "We use cookies.",
    "web.analytics.banner.body":
      "Essential cookies keep Lumaro working. With your permission, we also use analytics cookies to learn how Lumaro is used and to find errors.",
    "web.analytics.banner.policy": "Cookie policy",
    "web.analytics.banner.customize": "Customize",
    "web.analytics.banner.rejectAll": "Reject all",
    "web.analytics.banner.acceptAll": "Accept all",
    "web.analytics.banner.back": "Back",
    "web.analytics.banner.save": "Save choices",
    "web.analytics.essential.title": "Essential",
    "web.analytics.essential.description": "Keep you signed in and remember your settings on this device.",
    "web.analytics.essential.alwaysOn": "Always on",
    "web.analytics.analytics.title": "Analytics",
    "web.analytics.analytics.description": "PostHog usage analytics and error reports. Off unless you turn it on.",
    "web.analytics.analytics.switch": "Analytics cookies",
    "web.analytics.saveFailed": "Your choice couldn't be saved. Try again.",
    "web.analytics.privacy.title": "Privacy",
    "web.analytics.usage.title": "Usage analytics",
    "web.analytics.usage.description": "Help improve Lumaro. Conversation content is excluded.",
  },
  es: {
    "web.analytics.banner.label": "Elección de cookies",
    "web.analytics.banner.title": "Usamos cookies.",
    "web.analytics.banner.body":
      "Las cookies esenciales hacen que Lumaro funcione. Con tu permiso, también usamos cookies de analítica para saber cómo se usa Lumaro y encontrar errores.",
    "web.analytics.banner.policy": "Política de cookies",
    "web.analytics.banner.customize": "Personalizar",
    "web.analytics.banner.rejectAll": "Rechazar todas",
    "web.analytics.banner.acceptAll": "Aceptar todas",
    "web.analytics.banner.back": "Atrás",
    "web.analytics.banner.save": "Guardar elección",
    "web.analytics.essential.title": "Esenciales",
    "web.analytics.essential.description": "Mantienen tu sesión iniciada y recuerdan tus ajustes en este dispositivo.",
    "web.analytics.essential.alwaysOn": "Siempre activas",
    "web.analytics.analytics.title": "Analítica",
    "web.analytics.analytics.description":
      "Analítica de uso e informes de errores de PostHog. Desactivadas salvo que las actives.",
    "web.analytics.analytics.switch": "Cookies de analítica",
    "web.analytics.saveFailed": "No se ha podido guardar tu elección. Inténtalo de nuevo.",
    "web.analytics.privacy.title": "Privacidad",
    "web.analytics.usage.title": "Analítica de uso",
    "web.analytics.usage.description": "Ayuda a mejorar Lumaro. El contenido de las conversaciones queda excluido.",
  },
} as const satisfies Record<"en" | "es", Record<string, string>>;

export type AnalyticsMessageKey = keyof (typeof ANALYTICS_MESSAGES)["en"];

/** Looks a key up for the document's language (Spanish for any "es" tag, else English). */
export function analyticsMessage(key: AnalyticsMessageKey): string {
  const language = typeof document === "undefined" ? "" : document.documentElement.lang.toLowerCase();
  const locale = language === "es" || language.startsWith("es-") || language.startsWith("es_") ? "es" : "en";
  return ANALYTICS_MESSAGES[locale][key];
}
