import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { ProblemError, useApplicationApi } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS, Spinner } from "@lumaro/ui";
import { useApplicationRuntime } from "../../../dashboard/src/application/runtime";
import { useAccountDeletion } from "../../../dashboard/src/hooks/accountDeletion";
import { accountQuery, homeChatQuery } from "../../../dashboard/src/hooks/platform";
import {
  DELETION_IN_PROGRESS,
  SUPPORT_EMAIL,
  deletionRequestMessage,
} from "../../../dashboard/src/lib/account/deletion";
import { GATE_MESSAGE_TEXT_CLASS } from "../gate-classes";
import { GateScreen } from "./GateScreen";
import { startScreen } from "./start-screen";

/**
 * Holds the signed-in application while an account deletion is under way,
 * failed or finished, and until this user's status is first known. A user
 * whose status once read "none" keeps the application through a failed
 * re-check (the check is tried again), so waking the machine offline loses nothing.
 */
export function AccountDeletionBoundary({ children }: { readonly children: ReactNode }) {
  const userId = useApplicationRuntime().account.userId;
  return <AccountDeletionScope key={userId ?? "unverified"}>{children}</AccountDeletionScope>;
}

function useRequiredFlag(queryKey: readonly unknown[]) {
  const queryClient = useQueryClient();
  const [required, setRequired] = useState(false);
  const key = JSON.stringify(queryKey);
  useEffect(
    () =>
      queryClient.getQueryCache().subscribe((event) => {
        const query = event.query;
        if (JSON.stringify(query.queryKey) === key && query.state.data?.status === "none") setRequired(false);
        const error = query.state.error;
        if (event.type === "updated" && error instanceof ProblemError && error.code === DELETION_IN_PROGRESS) {
          setRequired(true);
          void queryClient.invalidateQueries({ queryKey: JSON.parse(key) as unknown[] });
        }
      }),
    [queryClient, key],
  );
  return required;
}

function AccountDeletionScope({ children }: { readonly children: ReactNode }) {
  const runtime = useApplicationRuntime();
  const queryClient = useQueryClient();
  const deletion = useAccountDeletion();
  const { query, request, userId } = deletion;
  const required = useRequiredFlag(deletion.queryKey);
  const [finishFailed, setFinishFailed] = useState(false);
  const [signingOut, setSigningOut] = useState(false);
  const [signOutFailed, setSignOutFailed] = useState(false);
  const finishing = useRef(false);
  const shown = useRef(true);
  const status = query.data?.status;
  const api = useApplicationApi();
  // The account record decides the screen after this check: read both at once rather than one after the other,
  // and for an agent that runs, the record of the main conversation the window opens on as soon as the record
  // says so (its messages are read when the screen shows them).
  useEffect(() => {
    queryClient
      .fetchQuery(accountQuery(api))
      .then((account) => {
        if (account.status === "running" && startScreen()?.name === "home")
          return queryClient.prefetchQuery(homeChatQuery(api));
      })
      .catch(() => undefined); // the screens that need these reads make them again and show their failures
  }, [queryClient, api]);
  useEffect(() => {
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  async function finish() {
    if (!shown.current || finishing.current || status !== "deleted" || userId === null) return;
    finishing.current = true;
    setFinishFailed(false);
    try {
      await runtime.account.completeDeletion(userId);
      if (shown.current) queryClient.clear();
    } catch {
      setFinishFailed(true);
    } finally {
      finishing.current = false;
    }
  }

  useEffect(() => {
    if (status !== "deleted") return;
    const timer = setTimeout(() => void finish(), 0);
    return () => clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- finishing follows the status alone
  }, [status]);

  if (status === "none" && !required) return children;

  async function signOut() {
    if (signingOut) return;
    setSigningOut(true);
    setSignOutFailed(false);
    try {
      if (status === "deleted") await finish();
      else await runtime.account.signOut();
    } catch {
      setSignOutFailed(true);
    } finally {
      setSigningOut(false);
    }
  }

  const failed = query.isError && !required;
  const title =
    status === "deleted"
      ? "web.account.deletion.deletedTitle"
      : status === "failed"
        ? "web.account.deletion.failedTitle"
        : status === "deleting"
          ? "web.account.deletion.deletingTitle"
          : failed
            ? "web.account.deletion.checkFailedTitle"
            : "web.account.deletion.checkingTitle";
  const hint =
    status === "deleted"
      ? "web.account.deletion.deletedHint"
      : status === "failed"
        ? "web.account.deletion.failedHint"
        : status === "deleting"
          ? "web.account.deletion.deletingHint"
          : "web.account.deletion.checkingHint";
  const busy = query.isFetching || request.isPending;
  return (
    <GateScreen testId="account-deletion" title={t(title)} message={t(hint)}>
      {query.isFetching && (
        <span role="status" aria-label={t("web.account.deletion.checkingStatus")}>
          <Spinner size={18} />
        </span>
      )}
      {request.isError ? (
        <p role="alert" className={GATE_MESSAGE_TEXT_CLASS}>
          {deletionRequestMessage(request.error)}
        </p>
      ) : (
        failed && (
          <p role="alert" className={GATE_MESSAGE_TEXT_CLASS}>
            {t("web.account.deletion.statusUnavailable")}
          </p>
        )
      )}
      {finishFailed && (
        <p role="alert" className={GATE_MESSAGE_TEXT_CLASS}>
          {t("web.account.deletion.signOutIncomplete")}
        </p>
      )}
      {signOutFailed && (
        <p role="alert" className={GATE_MESSAGE_TEXT_CLASS}>
          {t("web.account.deletion.signOutFailed")}
        </p>
      )}
      <div className="mt-2 flex flex-wrap justify-center gap-2">
        {status === "deleted" ? (
          finishFailed && (
            <button type="button" className={BUTTON_CLASS} onClick={() => void finish()}>
              {t("web.account.deletion.finishSignOut")}
            </button>
          )
        ) : (
          <button
            type="button"
            className={SECONDARY_BUTTON_CLASS}
            disabled={busy}
            onClick={() => (userId === null ? runtime.navigation.refresh() : deletion.check())}
          >
            {t(userId === null ? "web.account.deletion.checkAccount" : "web.account.deletion.checkStatus")}
          </button>
        )}
        {(status === "failed" || status === "deleting") && (
          <button
            type="button"
            className={status === "failed" ? BUTTON_CLASS : SECONDARY_BUTTON_CLASS}
            disabled={busy}
            onClick={() => request.mutate()}
          >
            {t(status === "failed" ? "web.account.deletion.retry" : "web.account.deletion.retryRequest")}
          </button>
        )}
        <button
          type="button"
          className={SECONDARY_BUTTON_CLASS}
          onClick={() => void runtime.openExternal(`mailto:${SUPPORT_EMAIL}`)}
        >
          {t("web.account.deletion.contactSupport")}
        </button>
        <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={signingOut} onClick={() => void signOut()}>
          {signingOut ? t("web.account.deletion.signingOut") : t("account.signOut")}
        </button>
      </div>
    </GateScreen>
  );
}
