import { useQuery } from "@tanstack/react-query";
import { useApplicationApi } from "@lumaro/client";

/** The side chats, active or archived, under the keys the conversation screens read. */
export function useSideChatList(archived: boolean) {
  const api = useApplicationApi();
  return useQuery({
    queryKey: ["side-chats", archived ? "archived" : "active"],
    queryFn: ({ signal }) => api.listSideChats(archived, { signal }),
  });
}

/** Every side chat, active and archived, as far as they are loaded. */
export function useAllSideChats() {
  const active = useSideChatList(false);
  const archived = useSideChatList(true);
  return [...(active.data ?? []), ...(archived.data ?? [])];
}
