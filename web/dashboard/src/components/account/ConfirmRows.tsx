import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useApplicationRuntime } from "../../application/runtime";
import { useAccountDeletion } from "../../hooks/accountDeletion";
import { authErrorMessage } from "../../lib/account/auth-error";
import { deletionRequestMessage } from "../../lib/account/deletion";
import { AccountDialog } from "./AccountDialog";
import { SettingsRow } from "./SettingsRow";

const DESTRUCTIVE_ROW =
  "w-full cursor-pointer border-0 border-b border-border bg-transparent px-4 py-3 text-left text-[13px] font-medium text-destructive last:border-b-0 hover:bg-accent";

/** Signs out every other browser and app of this account. */
export function DevicesRow() {
  const security = useApplicationRuntime().account.security;
  const [open, setOpen] = useState(false);
  const signOut = useMutation({
    mutationFn: () => security.signOutOtherDevices(),
    onSuccess: () => {
      setOpen(false);
      toast.success(t("web.account.devices.signedOut"));
    },
    onError: (error) => toast.error(authErrorMessage(error)),
  });
  return (
    <SettingsRow title={t("web.account.devices.title")} description={t("web.account.devices.description")}>
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setOpen(true)}>
        {t("web.account.devices.action")}
      </button>
      <AccountDialog
        open={open}
        onClose={() => setOpen(false)}
        title={t("web.account.devices.confirmTitle")}
        description={t("web.account.devices.confirmDetail")}
        submitLabel={t("web.account.devices.action")}
        busy={signOut.isPending}
        onSubmit={() => signOut.mutate()}
        testId="devices-dialog"
      />
    </SettingsRow>
  );
}

export function SignOutRow() {
  const account = useApplicationRuntime().account;
  const [open, setOpen] = useState(false);
  return (
    <>
      <button type="button" className={DESTRUCTIVE_ROW} onClick={() => setOpen(true)}>
        {t("account.signOut")}
      </button>
      <AccountDialog
        open={open}
        onClose={() => setOpen(false)}
        title={t("account.signOutConfirm")}
        description={t("account.signOutDetail")}
        submitLabel={t("account.signOut")}
        busy={false}
        onSubmit={() => {
          setOpen(false);
          account.signOut().catch((error: unknown) => toast.error(errorText(error)));
        }}
        testId="sign-out-dialog"
      />
    </>
  );
}

/** Asks before deleting the account; once the platform accepts, the deletion boundary takes over. */
export function DeleteAccountControl() {
  const deletion = useAccountDeletion();
  const [open, setOpen] = useState(false);
  const { request } = deletion;
  return (
    <>
      <button
        type="button"
        className={DESTRUCTIVE_ROW}
        onClick={() => {
          request.reset();
          setOpen(true);
        }}
      >
        {t("web.account.deletion.action")}
      </button>
      <AccountDialog
        open={open}
        onClose={() => setOpen(false)}
        title={t("web.account.deletion.confirmTitle")}
        description={t("web.account.deletion.confirmDetail")}
        error={request.isError ? deletionRequestMessage(request.error) : null}
        cancelLabel={t("web.account.deletion.keep")}
        submitLabel={t("web.account.deletion.action")}
        destructive
        busy={request.isPending}
        disabled={deletion.userId === null}
        onSubmit={() => request.mutate()}
        testId="delete-account-dialog"
      />
    </>
  );
}
