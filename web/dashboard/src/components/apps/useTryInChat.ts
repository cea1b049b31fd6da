/** Drafting a request about an app into the main conversation's composer, then opening it. */
import { toast } from "sonner";
import { t } from "@lumaro/localization";
import { useApplicationRuntime } from "../../application/runtime";
import { useRouter } from "../../application/use-navigation";
import { useHomeChat } from "../../hooks/platform";
import { useChatStream } from "../chat/ChatStreamProvider";

/** The draft with the text added: alone when the draft is empty, else after a blank line. */
export function withDraftText(draft: string, text: string): string {
  return draft === "" ? text : `${draft}\n\n${text}`;
}

export function useTryInChat() {
  const home = useHomeChat();
  const { drafts } = useChatStream();
  const router = useRouter();
  const homeId = home.data?.chat_id;
  return {
    /** False while the main conversation is not known. */
    ready: homeId !== undefined,
    draft(text: string) {
      if (homeId === undefined) return;
      drafts.setText(homeId, withDraftText(drafts.get(homeId).text, text));
      router.push("/home");
    },
  };
}

/** Copies the dashboard address of an app's page. */
export function useCopyAppLink() {
  const runtime = useApplicationRuntime();
  return async (slug: string) => {
    try {
      await navigator.clipboard.writeText(new URL(`/apps/${encodeURIComponent(slug)}`, runtime.dashboardUrl).href);
      toast.success(t("apps.linkCopied"));
    } catch {
      toast.error(t("apps.linkCopyFailed"));
    }
  };
}
