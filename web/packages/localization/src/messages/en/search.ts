/** Texts of the search area. */
export default {
  "search.placeholder": "Search messages, chats, files and activity",
  "search.sideChats": "Side chats",
  "search.sideChat": "Side chat",
  "search.archivedSideChat": "Archived side chat",
  "search.recentFiles": "Recent files",
  "search.messages": "Messages",
  "search.you": "You",
  "search.home": "Home",
  "search.library": "Library",
  "search.activity": "Activity",
  "search.unavailable": "Search isn't available right now.",
  "search.searching": "Searching…",
  "search.noMatches": "Nothing matches that.",
  "search.keys.move": "to move",
  "search.keys.open": "to open",
  "search.keys.close": "to close",
} as const;
