import { useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useSidePanel } from "../../application/SidePanelWorkspace";
import { queryKeys } from "../../lib/query-keys";
import type { InteractiveSpec, InteractiveValues } from "../../lib/interactive/types";
import { initialValues } from "../../lib/interactive/values";
import { InteractiveContent } from "./InteractiveContent";
import { InteractiveHeader } from "./InteractiveHeader";
import { OpenFailed } from "./OpenFailed";
import { useInteractiveDocument } from "./useInteractiveDocument";

const CARD_CLASS = "flex flex-col gap-3 rounded-xl border border-border bg-card p-4";

/** An interactive answer in the conversation: its values live in the card until it is kept. */
export function InteractiveAnswer({ file }: { file: { readonly id: string } }) {
  const document = useInteractiveDocument(file.id);
  if (document.isPending) {
    return <div className={`${CARD_CLASS} h-40 animate-pulse`} data-testid="interactive-answer-loading" />;
  }
  if (document.isError) return <OpenFailed className={CARD_CLASS} onRetry={() => void document.refetch()} />;
  return <AnswerCard fileId={file.id} spec={document.data} />;
}

function AnswerCard({ fileId, spec }: { fileId: string; spec: InteractiveSpec }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const panel = useSidePanel();
  const [values, setValues] = useState<InteractiveValues>(() => initialValues(spec));
  const [valid, setValid] = useState(true);
  const [explained, setExplained] = useState(false);
  const keep = useMutation({
    mutationFn: () => api.keepApp(fileId, values),
    onSuccess: (app) => {
      queryClient.setQueryData(queryKeys.generatedApp(fileId), app);
      void queryClient.invalidateQueries({ queryKey: queryKeys.agentFiles });
    },
  });
  const kept = keep.data;
  return (
    <article className={CARD_CLASS} data-testid="interactive-answer">
      <InteractiveHeader spec={spec} />
      <InteractiveContent
        spec={spec}
        values={values}
        onChange={setValues}
        disabled={keep.isPending}
        onValidityChange={setValid}
      />
      <div>
        <button
          type="button"
          className="border-none bg-transparent p-0 text-[13px] text-primary underline-offset-2 hover:underline"
          aria-expanded={explained}
          onClick={() => setExplained(!explained)}
        >
          {t("viewer.interactive.readExplanation")}
        </button>
        {explained && <p className="mt-2 mb-0 text-[13px] whitespace-pre-line">{spec.fallback}</p>}
      </div>
      <footer className="flex flex-wrap items-center justify-between gap-2 border-t border-border pt-3 text-[13px]">
        {kept === undefined ? (
          <>
            <span className="text-muted-foreground" role={keep.isError ? "alert" : undefined}>
              {t(keep.isError ? "viewer.interactive.keepFailed" : "viewer.interactive.unkept")}
            </span>
            <button
              type="button"
              className={BUTTON_CLASS}
              disabled={!valid || keep.isPending}
              onClick={() => keep.mutate()}
            >
              {t(keep.isPending ? "viewer.interactive.keeping" : "viewer.interactive.keep")}
            </button>
          </>
        ) : (
          <>
            <span className="text-muted-foreground">{t("viewer.interactive.kept")}</span>
            <button
              type="button"
              className={SECONDARY_BUTTON_CLASS}
              onClick={() =>
                panel.showItem({
                  kind: "file",
                  id: kept.current_attachment_id,
                  title: kept.current_attachment.title ?? kept.current_attachment.filename,
                  file: kept.current_attachment,
                })
              }
            >
              {t("viewer.interactive.openInLibrary")}
            </button>
          </>
        )}
      </footer>
    </article>
  );
}
