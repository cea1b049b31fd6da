import { useMutation } from "@tanstack/react-query";
import { toast } from "sonner";
import { useApplicationApi, type Approval } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useApplicationRuntime } from "../../application/runtime";
import { errorText } from "../../lib/approvals/decisions";
import { approvalInput, presentApproval } from "../../lib/approvals/presentation";
import { CARD_CLASS, DecisionButtons, ExpiryState } from "./ApprovalParts";
import { useApprovalDecision } from "./useApprovalDecision";

export interface BrowserHandOverProps {
  readonly approval: Approval;
  readonly agentName: string;
  readonly note?: string | null;
}

/** The agent's remote browser in a frame, and its address handed to the user's own browser on request. */
function LiveBrowser({ agentName }: { readonly agentName: string }) {
  const api = useApplicationApi();
  const runtime = useApplicationRuntime();
  const live = useMutation({ mutationFn: () => api.openBrowserLive() });
  if (live.data) {
    const url = live.data.url;
    return (
      <div className="flex flex-col gap-1.5">
        <iframe
          src={url}
          title={t("tool.browser.handOver.frameTitle", { name: agentName })}
          sandbox="allow-scripts allow-same-origin"
          allow="clipboard-read; clipboard-write"
          className="h-[420px] w-full rounded-lg border border-border"
        />
        <a
          href={url}
          className="self-start text-[12px] underline underline-offset-2"
          onClick={(event) => {
            event.preventDefault();
            runtime.openExternal(url).catch((error: unknown) => toast.error(errorText(error)));
          }}
        >
          {t("tool.browser.handOver.newWindow")}
        </a>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-1.5">
      <button
        type="button"
        className={`${SECONDARY_BUTTON_CLASS} self-start`}
        disabled={live.isPending}
        onClick={() => live.mutate()}
      >
        {live.isPending ? t("tool.browser.handOver.loading") : t("tool.browser.handOver.open")}
      </button>
      {live.error && (
        <p role="alert" className="m-0 text-[13px] text-destructive">
          {t("tool.browser.handOver.failed", { error: errorText(live.error) })}
        </p>
      )}
    </div>
  );
}

/** A step the user does in the agent's browser: "Not now" denies, "I'm done" approves; neither remembers. */
export function BrowserHandOver({ approval, agentName, note }: BrowserHandOverProps) {
  const shown = presentApproval(approval.tool_name, approvalInput(approval.arguments_json), approval.action, null);
  const decision = useApprovalDecision(approval, agentName, shown.title);
  return (
    <article className={CARD_CLASS} data-testid="browser-hand-over" data-approval={approval.id}>
      <h3 className="m-0 text-[14px] font-semibold">{t("tool.browser.handOver.label", { name: agentName })}</h3>
      <dl className="m-0 grid grid-cols-[minmax(5rem,auto)_1fr] gap-x-3 gap-y-1 text-[13px]">
        {shown.site !== undefined && (
          <>
            <dt className="text-muted-foreground">{t("client.approval.site")}</dt>
            <dd className="m-0">{shown.site}</dd>
          </>
        )}
        <dt className="text-muted-foreground">{t("tool.approval.agentWords", { name: agentName })}</dt>
        <dd className="m-0 break-words">{shown.title}</dd>
      </dl>
      {note && <p className="m-0 text-[12px] text-muted-foreground">{note}</p>}
      <ExpiryState approval={approval}>
        {(expired) =>
          expired ? (
            <p className="m-0 text-[13px]">{t("tool.approval.expiredDetail", { name: agentName })}</p>
          ) : (
            <>
              <p className="m-0 text-[13px]">{t("tool.browser.handOver.hint", { name: agentName })}</p>
              <LiveBrowser agentName={agentName} />
              <DecisionButtons
                decision={decision}
                denyLabel={t("tool.browser.handOver.cancel")}
                approveLabel={t("tool.browser.handOver.done")}
              />
            </>
          )
        }
      </ExpiryState>
    </article>
  );
}
