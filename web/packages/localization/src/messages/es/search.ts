/** Texts of the search area. */
export default {
  "search.placeholder": "Busca mensajes, chats, archivos y actividad",
  "search.sideChats": "Chats aparte",
  "search.sideChat": "Chat aparte",
  "search.archivedSideChat": "Chat aparte archivado",
  "search.recentFiles": "Archivos recientes",
  "search.messages": "Mensajes",
  "search.you": "Tú",
  "search.home": "Inicio",
  "search.library": "Biblioteca",
  "search.activity": "Actividad",
  "search.unavailable": "La búsqueda no está disponible ahora.",
  "search.searching": "Buscando…",
  "search.noMatches": "Nada coincide con eso.",
  "search.keys.move": "para moverte",
  "search.keys.open": "para abrir",
  "search.keys.close": "para cerrar",
} as const;
