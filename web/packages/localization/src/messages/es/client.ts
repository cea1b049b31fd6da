import type en from "../en/client";

export default {
  "client.auth.session.loadFailed": "No se pudo cargar la sesión.",
  "client.auth.session.unavailable":
    "Ahora mismo no se pudo renovar tu inicio de sesión. Comprueba tu conexión y vuelve a intentarlo.",
  "client.auth.session.signInRequired": "Inicia sesión para conectarte con tu agente.",
  "client.auth.session.refreshFailed": "No se pudo renovar la sesión.",

  "client.platformCard.loading": "Cargando el acceso directo de la plataforma",
  "client.platformCard.tooLarge": "Esta tarjeta de la plataforma es demasiado grande para abrirla.",
  "client.platformCard.failedTitle": "No se pudo abrir este acceso directo",
  "client.platformCard.failedDetail": "Intenta cargarlo de nuevo.",
  "client.platformCard.apps.title": "Apps",
  "client.platformCard.apps.description": "Conecta las apps con las que puede trabajar tu agente.",
  "client.platformCard.apps.action": "Abrir apps",
  "client.platformCard.app.description": "Mira lo que tu agente puede hacer con esta app.",
  "client.platformCard.app.open": "Abrir app",
  "client.platformCard.app.manageAccounts": "Gestionar cuentas",
  "client.platformCard.account.title": "Cuenta",
  "client.platformCard.account.description": "Tu inicio de sesión, tu idioma y los ajustes de tu cuenta.",
  "client.platformCard.account.action": "Abrir ajustes de la cuenta",
  "client.platformCard.permissions.title": "Permisos",
  "client.platformCard.permissions.description": "Elige qué puede hacer tu agente por su cuenta y qué necesita tu OK.",
  "client.platformCard.permissions.action": "Abrir permisos",
  "client.platformCard.notifications.title": "Notificaciones",
  "client.platformCard.notifications.description": "Elige cuándo te avisa tu agente de su trabajo.",
  "client.platformCard.notifications.action": "Abrir ajustes de notificaciones",
  "client.platformCard.appearance.title": "Apariencia",
  "client.platformCard.appearance.description": "Elige un aspecto claro u oscuro, o sigue al sistema.",
  "client.platformCard.appearance.action": "Abrir ajustes de apariencia",
} as const satisfies Record<keyof typeof en, string>;
