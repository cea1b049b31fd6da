import { CheckCircle2 } from "lucide-react";
import { useState } from "react";
import type { Idea } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useRouter } from "../../application/use-navigation";
import { useAgentDisplayName } from "../../hooks/useAgentDisplayName";
import { formatRelativeTime } from "../../lib/chat/time-texts";
import { useIdeasView, useMarkIdeasSeen } from "../../lib/ideas/queries";
import { ideasLayout, inProgressLine, pitch } from "../../lib/ideas/view";
import { IdeaCard } from "./IdeaCard";
import { IdeaRow } from "./IdeaRow";
import { RunSteps } from "../activity/RunSteps";
import { useIdeaWork } from "./useIdeaWork";
import { useIdeaActions, type IdeaActions } from "./useIdeaActions";

const SECTION_TITLE = "mt-6 mb-2 text-[14px] font-semibold";

function Header({ name }: { name: string }) {
  return (
    <header className="mb-4">
      <h1 className="m-0 text-[22px] font-semibold">{t("web.pageTitle.ideas")}</h1>
      <p className="m-0 text-[13px] text-muted-foreground">{t("ideas.subtitle", { name })}</p>
    </header>
  );
}

function InProgressRow({ idea, name, actions }: { idea: Idea; name: string; actions: IdeaActions }) {
  const work = useIdeaWork(idea.started_chat_id);
  return (
    <li className="grid gap-1 py-1.5" data-testid="idea-in-progress">
      <div className="flex items-center gap-2">
        <span aria-hidden>{idea.emoji}</span>
        <span className="grid min-w-0 flex-1">
          <span className="text-[13px] font-medium">{idea.title}</span>
          <span
            className={`text-[12px] text-muted-foreground ${work.step === null ? "" : "animate-pulse"}`}
            data-testid="idea-in-progress-line"
          >
            {inProgressLine(idea, name, work.step)}
          </span>
        </span>
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          disabled={idea.started_chat_id === null}
          onClick={() => void actions.openChat(idea.started_chat_id!)}
        >
          {t("ideas.seeIt")}
        </button>
      </div>
      {work.steps !== null && (
        <div className="ml-6">
          <RunSteps detail={work.steps} failed={false} />
        </div>
      )}
    </li>
  );
}

function DoneIdeas({ ideas }: { ideas: readonly Idea[] }) {
  const [shown, setShown] = useState(false);
  if (ideas.length === 0) return null;
  if (!shown) {
    return (
      <button type="button" className={`${SECONDARY_BUTTON_CLASS} mt-6`} onClick={() => setShown(true)}>
        {t("ideas.showDone", { count: ideas.length })}
      </button>
    );
  }
  return (
    <section data-testid="ideas-done">
      <h2 className={SECTION_TITLE}>{t("ideas.doneRecently")}</h2>
      <ul className="m-0 grid list-none gap-1 p-0">
        {ideas.map((idea) => (
          <li key={idea.id} className="flex items-center gap-2 text-[13px]">
            <CheckCircle2 className="size-4 text-primary" aria-hidden />
            <span className="flex-1">{idea.title}</span>
            {idea.finished_at !== null && (
              <span className="text-[12px] text-muted-foreground">{formatRelativeTime(idea.finished_at)}</span>
            )}
          </li>
        ))}
      </ul>
    </section>
  );
}

function IdeasContent() {
  const name = useAgentDisplayName();
  const navigation = useRouter();
  const view = useIdeasView();
  const actions = useIdeaActions();
  useMarkIdeasSeen(view.data?.new_count ?? 0, () => actions.markSeen.mutate());

  if (view.isPending) {
    return (
      <div className="mx-auto max-w-[720px] p-6" data-testid="ideas-loading">
        <Header name={name} />
        {[0, 1, 2].map((index) => (
          <div key={index} className="mb-3 h-24 animate-pulse rounded-xl bg-muted" />
        ))}
      </div>
    );
  }
  if (view.isError) {
    return (
      <StatePlaceholder
        alert
        title={t("ideas.loadFailed")}
        detail={t("ideas.loadFailedDetail")}
        actionLabel={t("ideas.retry")}
        onAction={() => void view.refetch()}
      />
    );
  }
  const data = view.data;
  const layout = ideasLayout(data);
  if (layout.empty) {
    return (
      <div className="mx-auto max-w-[720px] p-6" data-testid="ideas-empty">
        <Header name={name} />
        <StatePlaceholder title={t("ideas.empty.title", { name })} detail={t("ideas.empty.detail")} />
        <div className="flex justify-center gap-2">
          <button type="button" className={BUTTON_CLASS} onClick={() => navigation.push("/apps")}>
            {t("ideas.empty.connect")}
          </button>
          <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => navigation.push("/home")}>
            {t("ideas.empty.talk", { name })}
          </button>
        </div>
      </div>
    );
  }
  const refreshing = data.refreshing || actions.refresh.isPending;
  return (
    <div className="mx-auto max-w-[720px] p-6" data-testid="ideas-screen">
      <Header name={name} />
      <section className="flex items-center gap-3 rounded-xl bg-muted/50 p-3" data-testid="ideas-pitch">
        <span className={`text-[24px] ${data.refreshing ? "animate-pulse" : ""}`} aria-hidden>
          {data.refreshing ? "🤔" : "💡"}
        </span>
        <span className="grid flex-1">
          <span className="text-[14px] font-medium">{pitch(data)}</span>
          <span className="text-[12px] text-muted-foreground">
            {data.refreshed_at === null
              ? t("ideas.from", { name })
              : t("ideas.thoughtOf", { when: formatRelativeTime(data.refreshed_at) })}
          </span>
        </span>
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          disabled={refreshing}
          onClick={() => actions.refresh.mutate()}
        >
          {t("ideas.refresh")}
        </button>
      </section>
      {layout.cards.length > 0 && (
        <section data-testid="ideas-top">
          <h2 className={SECTION_TITLE}>{t("ideas.top")}</h2>
          <div className="grid gap-3">
            {layout.cards.map((idea) => (
              <IdeaCard key={idea.id} idea={idea} actions={actions} />
            ))}
          </div>
        </section>
      )}
      {layout.rows.length > 0 && (
        <section data-testid="ideas-more">
          <h2 className={SECTION_TITLE}>
            {t("ideas.more")} <span className="text-muted-foreground">{layout.rows.length}</span>
          </h2>
          <ul className="m-0 grid list-none gap-1 p-0">
            {layout.rows.map((idea) => (
              <IdeaRow key={idea.id} idea={idea} actions={actions} />
            ))}
          </ul>
        </section>
      )}
      {layout.inProgress.length > 0 && (
        <section data-testid="ideas-in-progress">
          <h2 className={SECTION_TITLE}>
            {t("ideas.inProgress")} <span className="text-muted-foreground">{layout.inProgress.length}</span>
          </h2>
          <ul className="m-0 grid list-none p-0">
            {layout.inProgress.map((idea) => (
              <InProgressRow key={idea.id} idea={idea} name={name} actions={actions} />
            ))}
          </ul>
        </section>
      )}
      <DoneIdeas ideas={layout.done} />
    </div>
  );
}

export function IdeasScreen() {
  return (
    <div data-testid="screen-ideas">
      <IdeasContent />
    </div>
  );
}
