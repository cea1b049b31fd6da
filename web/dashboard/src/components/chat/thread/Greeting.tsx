import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { ClientLink } from "../../../application/use-navigation";
import { queryKeys } from "../../../lib/query-keys";

/** New ideas offered under the greeting. */
const IDEAS_SHOWN = 3;

function AgentAvatar({ name }: { name: string }) {
  return (
    <span
      className="grid size-12 place-items-center rounded-full bg-primary text-[20px] font-semibold text-primary-foreground"
      aria-hidden="true"
    >
      {name.slice(0, 1).toUpperCase()}
    </span>
  );
}

function NewIdeas() {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const ideas = useQuery({ queryKey: queryKeys.ideas, queryFn: ({ signal }) => api.listIdeas({ signal }) });
  const start = useMutation({
    mutationFn: (id: string) => api.startIdea(id),
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: queryKeys.ideas });
      void queryClient.invalidateQueries({ queryKey: ["chat-history"] });
    },
    onError: () => toast.error(t("chat.greeting.ideaFailed")),
  });
  const fresh = (ideas.data?.items ?? []).filter((idea) => idea.status === "new");
  if (fresh.length === 0) return null;
  return (
    <section className="grid w-full gap-2" data-testid="greeting-ideas">
      <div className="flex items-center justify-between text-[13px] text-muted-foreground">
        <h3 className="m-0 text-[13px] font-medium">{t("chat.greeting.startWith")}</h3>
        {fresh.length > IDEAS_SHOWN && (
          <ClientLink href="/ideas" className="text-inherit underline-offset-2 hover:underline">
            {t("chat.greeting.allIdeas")}
          </ClientLink>
        )}
      </div>
      {fresh.slice(0, IDEAS_SHOWN).map((idea) => (
        <button
          key={idea.id}
          type="button"
          className="flex cursor-pointer items-center gap-2.5 rounded-xl border border-border bg-transparent px-3 py-2.5 text-left text-[14px] text-inherit hover:bg-accent disabled:cursor-default disabled:opacity-60"
          disabled={start.isPending}
          onClick={() => start.mutate(idea.id)}
        >
          <span aria-hidden="true">{idea.emoji}</span>
          <span>{idea.title}</span>
        </button>
      ))}
    </section>
  );
}

/** The conversation's opening when nothing has been said yet. */
export function Greeting({ agentName, checklist }: { agentName: string; checklist?: ReactNode }) {
  return (
    <section className="grid justify-items-center gap-3 py-8 text-center" data-testid="greeting">
      <AgentAvatar name={agentName} />
      <h2 className="m-0 text-[20px] font-semibold">{t("chat.greeting.title", { name: agentName })}</h2>
      <p className="m-0 max-w-[460px] text-[14px] leading-[1.5] text-muted-foreground">{t("chat.greeting.body")}</p>
      <NewIdeas />
      {checklist}
    </section>
  );
}
