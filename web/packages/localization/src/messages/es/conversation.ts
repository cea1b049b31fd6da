import type en from "../en/conversation";

export default {
  "composer.placeholder": "Escribe a {name}",
  "chat.composer.tooManyFiles":
    "{count, plural, one {Puedes adjuntar hasta # archivo por mensaje.} other {Puedes adjuntar hasta # archivos por mensaje.}}",

  "home.loadFailedTitle": "No se cargó tu conversación",
  "home.loadFailedDetail": "Comprueba tu conexión y vuelve a intentarlo.",

  "sidePanel.leaveTitle": "¿Salir de esta app?",
  "sidePanel.leaveSaving": "Tus cambios aún se están guardando. Mantén esta app abierta hasta que terminen.",
  "sidePanel.leaveUnsaved": "Tus cambios no se han guardado. Si sales, se descartarán.",
  "sidePanel.leaveSaved": "Tus cambios están guardados. Puedes salir de esta app.",
  "sidePanel.keepOpen": "Mantener abierta",
  "sidePanel.leave": "Salir",
  "sidePanel.resize": "Cambiar el tamaño del panel",

  "search.title": "Buscar",
  "search.jumpTo": "Ir a",
  "search.destination.ideas": "Ideas",
  "search.destination.goals": "Objetivos",
  "search.destination.scheduled": "Programadas",
  "search.destination.library": "Biblioteca",
  "search.destination.settings": "Ajustes",

  "sideChats.new": "Nuevo chat aparte",
  "sideChats.createFailed": "No se pudo empezar un chat nuevo. Vuelve a intentarlo en un momento.",

  "profile.yourAgent": "Tu agente",
  "profile.pause": "Pausar",
  "profile.pauseConfirm": "¿Pausar a {name}?",
  "profile.pauseConfirmDetail":
    "Las tareas programadas, los activadores de apps y los avisos se detienen hasta que lo reanudes. Puedes seguir chateando.",
  "profile.resumed": "{name} ha vuelto.",
  "profile.resumedSkipped":
    "{count, plural, one {{name} ha vuelto. Se omitió # tarea programada durante la pausa.} other {{name} ha vuelto. Se omitieron # tareas programadas durante la pausa.}}",
  "profile.seeActivity": "Ver actividad",
  "profile.resumeFailed": "No se pudo reanudar a {name}. Vuelve a intentarlo.",
} as const satisfies Record<keyof typeof en, string>;
