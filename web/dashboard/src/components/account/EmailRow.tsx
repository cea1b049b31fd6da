import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { t } from "@lumaro/localization";
import { useApplicationRuntime } from "../../application/runtime";
import { authErrorCode, authErrorMessage } from "../../lib/account/auth-error";
import { Field } from "./AccountDialog";
import { AccountFormRow } from "./AccountFormRow";

/** The e-mail address, and the dialog that sends a confirmation link to a new one. */
export function EmailRow() {
  const account = useApplicationRuntime().account;
  const [open, setOpen] = useState(false);
  const [value, setValue] = useState("");
  const [error, setError] = useState<string | null>(null);
  const [pending, setPending] = useState<string | null>(null);
  const change = useMutation({
    mutationFn: (address: string) => account.security.changeEmail(address),
    onSuccess: (_, address) => {
      setPending(address);
      setOpen(false);
    },
    onError: (failure) =>
      setError(authErrorCode(failure) === "email_exists" ? t("web.account.email.exists") : authErrorMessage(failure)),
  });
  function submit() {
    const address = value.trim();
    if (address === "") return setError(t("web.account.email.required"));
    if (address.toLowerCase() === (account.email ?? "").toLowerCase()) return setError(t("web.account.email.same"));
    change.mutate(address);
  }
  return (
    <AccountFormRow
      title={t("you.email")}
      description={pending === null ? (account.email ?? "") : t("web.account.email.pending", { email: pending })}
      testId="account-email"
      open={open}
      onOpenChange={setOpen}
      onReset={() => {
        setValue("");
        setError(null);
      }}
      dialog={{
        title: t("web.account.email.title"),
        description: t("web.account.email.detail"),
        submitLabel: t("web.account.email.send"),
        busy: change.isPending,
        onSubmit: submit,
        testId: "email-dialog",
      }}
    >
      <Field
        label={t("web.account.email.new")}
        type="email"
        value={value}
        disabled={change.isPending}
        aria-invalid={error !== null || undefined}
        onChange={(event) => {
          setValue(event.target.value);
          setError(null);
        }}
      />
      {error !== null && (
        <p role="alert" className="mt-1 mb-0 text-[12px] text-destructive">
          {error}
        </p>
      )}
    </AccountFormRow>
  );
}
