import type en from "../en/shared";

export default {
  "common.tryAgain": "Reintentar",
  "common.cancel": "Cancelar",
  "common.close": "Cerrar",

  "status.needsYou": "Necesita tu OK",
  "status.ready": "Listo",
  "status.paused": "En pausa",
  "agent.cardLabel": "{name} · {status}",
  "agent.cardLabelUnread": "{name} · {status} · Novedades sin leer",

  "onboarding.sessionStorage.title": "No se pudo abrir tu inicio de sesión guardado",
  "onboarding.sessionStorage.failed":
    "Lumaro no pudo acceder a tu inicio de sesión guardado en el llavero. Vuelve a intentarlo o cierra Lumaro y ábrelo de nuevo.",
  "onboarding.configuration.title": "Lumaro no pudo iniciarse",
  "onboarding.configuration.failed":
    "No se pudieron cargar los ajustes de conexión de la aplicación. Vuelve a intentarlo. Si sigue pasando, instala la última actualización de Lumaro.",
  "onboarding.sessionRestore.title": "No se pudo restaurar tu inicio de sesión",
  "onboarding.sessionRestore.failed": "No se pudo restaurar tu inicio de sesión. Vuelve a intentarlo.",
  "onboarding.connecting": "Conectando tu cuenta",
  "onboarding.connectFailed": "No se pudo acceder a tu cuenta.",
  "onboarding.deleting.title": "Tu agente se está eliminando",
  "onboarding.deleting.hint": "Podrás crear uno nuevo en cuanto termine.",
  "onboarding.account.browser": "Continuar en el navegador",
  "onboarding.account.browserHint": "Crea tu cuenta o inicia sesión allí y luego vuelve aquí.",
  "onboarding.account.browserCode": "Comprueba que tu navegador muestra este código: {code}",
  "onboarding.account.browserOpening": "Abriendo tu navegador…",
  "onboarding.account.browserWaiting": "Esperando a tu navegador…",
  "onboarding.account.browserSigningIn": "Iniciando sesión…",
  "onboarding.account.browserAgain": "Volver a abrir el navegador",
  "onboarding.account.editSetup": "Editar tu agente",
  "signIn.title": "Hola de nuevo",
  "auth.signUp.title": "Crea tu cuenta",
  "creator.back": "Atrás",

  "you.appearance": "Apariencia",
  "settings.appearance.theme": "Tema",
  "settings.appearance.light": "Claro",
  "settings.appearance.dark": "Oscuro",
  "settings.appearance.system": "Sistema",
} as const satisfies Record<keyof typeof en, string>;
