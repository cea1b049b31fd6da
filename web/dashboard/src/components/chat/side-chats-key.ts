/** The query key of the side chat list, archived or active. */
export const sideChatsKey = (archived: boolean) => ["side-chats", archived ? "archived" : "active"] as const;
