import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import type { ChatRequestState } from "../../../lib/chat/request-states";
import type { SubmittedInput } from "../../../lib/chat/submitted-inputs";

const NOTICE_CLASS = "grid justify-items-start gap-1.5 rounded-xl border border-border px-3.5 py-3 text-[13px]";

function Notice({
  title,
  detail,
  action,
  onAction,
  testId,
  disabled = false,
}: {
  title: ReactNode;
  detail?: ReactNode;
  action: string;
  onAction(): void;
  testId: string;
  disabled?: boolean;
}) {
  return (
    <section className={NOTICE_CLASS} role="alert" data-testid={testId}>
      <strong className="font-semibold">{title}</strong>
      {detail !== undefined && <p className="m-0 text-muted-foreground">{detail}</p>}
      <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={disabled} onClick={onAction}>
        {action}
      </button>
    </section>
  );
}

/** A reply or a steering message that failed, with its message and a retry. */
export function RunErrorNotice({ message, onRetry }: { message: string; onRetry(): void }) {
  return (
    <Notice
      testId="run-error"
      title={t("run.stoppedEarly.title")}
      detail={message}
      action={t("common.tryAgain")}
      onAction={onRetry}
    />
  );
}

/** A message whose delivery is unconfirmed or that went unanswered. */
export function DeliveryNotice({
  submitted,
  state,
  onRecheck,
  onSendAgain,
}: {
  submitted: SubmittedInput;
  state: ChatRequestState;
  onRecheck(requestId: string): void;
  onSendAgain(submitted: SubmittedInput): void;
}) {
  if (state.status === "unknown") {
    return (
      <Notice
        testId="delivery-notice"
        title={t("chat.delivery.unknownTitle")}
        detail={t("chat.delivery.unknownDetail")}
        action={t("thread.request.recheck")}
        onAction={() => onRecheck(submitted.requestId)}
      />
    );
  }
  return (
    <Notice
      testId="delivery-notice"
      title={t("chat.delivery.unansweredTitle")}
      detail={t(state.error === "interrupted" ? "chat.delivery.interruptedDetail" : "chat.delivery.unansweredDetail")}
      action={t("chat.delivery.sendAgain")}
      onAction={() => onSendAgain(submitted)}
    />
  );
}

/** After a reply the user stopped: a way to let the agent go on. */
export function StoppedNotice({ onContinue, disabled }: { onContinue(): void; disabled: boolean }) {
  return (
    <div className="flex items-center gap-3 text-[13px] text-muted-foreground" data-testid="stopped-notice">
      <span>{t("chat.stoppedNotice")}</span>
      <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={disabled} onClick={onContinue}>
        {t("thread.continue")}
      </button>
    </div>
  );
}

export function ConfirmingLine() {
  return (
    <p className="m-0 text-center text-[12px] text-muted-foreground" role="status" data-testid="delivery-confirming">
      {t("chat.delivery.confirming")}
    </p>
  );
}
