/** Focuses the message a route names in its "message" parameter: scrolled to the centre and highlighted. */
import { useEffect, useState } from "react";
import { useRouter } from "../../../application/use-navigation";
import { rowShows, type ThreadRow } from "./thread-rows";

export const HIGHLIGHT_MS = 2000;

function routeWithout(pathname: string, params: URLSearchParams, name: string): string {
  const next = new URLSearchParams(params);
  next.delete(name);
  const query = next.toString();
  return query === "" ? pathname : `${pathname}?${query}`;
}

function escaped(id: string): string {
  return typeof CSS !== "undefined" && typeof CSS.escape === "function" ? CSS.escape(id) : id.replace(/["\\]/g, "\\$&");
}

/**
 * Takes the parameter once the thread has its rows: the parameter goes (by
 * replace, without scrolling), the window grows to hold the message, and the
 * message's id is highlighted for a while. Answers the highlighted message id.
 */
export function useMessageFocus(rows: readonly ThreadRow[], include: (index: number) => void): string | null {
  const navigation = useRouter();
  const wanted = navigation.searchParams.get("message");
  const [target, setTarget] = useState<string | null>(null);
  const [highlighted, setHighlighted] = useState<string | null>(null);

  useEffect(() => {
    if (wanted === null) return;
    navigation.replace(routeWithout(navigation.pathname, navigation.searchParams, "message"), { scroll: false });
    const index = rows.findIndex((row) => rowShows(row, wanted));
    if (index === -1) return;
    const row = rows[index]!;
    include(index);
    if (row.kind === "message") setTarget(row.message.id);
  }, [wanted, navigation, rows, include]);

  useEffect(() => {
    if (target === null) return;
    const element = document.querySelector(`[data-message-id="${escaped(target)}"]`);
    if (element === null) return;
    element.scrollIntoView({ behavior: "smooth", block: "center" });
    setHighlighted(target);
    setTarget(null);
  }, [target]);

  useEffect(() => {
    if (highlighted === null) return;
    const timer = setTimeout(() => setHighlighted(null), HIGHLIGHT_MS);
    return () => clearTimeout(timer);
  }, [highlighted]);

  return highlighted;
}
