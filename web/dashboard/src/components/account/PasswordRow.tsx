import { useMutation } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { t } from "@lumaro/localization";
import { useApplicationRuntime } from "../../application/runtime";
import { authErrorCode, authErrorMessage } from "../../lib/account/auth-error";
import { MIN_LENGTH, strengthHint } from "../../lib/account/password-strength";
import { Field } from "./AccountDialog";
import { AccountFormRow } from "./AccountFormRow";
import { SettingsRow } from "./SettingsRow";

const TONES = { muted: "text-muted-foreground", normal: "text-foreground", destructive: "text-destructive" } as const;

/** The password, or why there is none to change for a user who signs in with Apple. */
export function PasswordRow() {
  const security = useApplicationRuntime().account.security;
  if (security.usesAppleSignIn) {
    return <SettingsRow title={t("web.account.password.title")} description={t("web.account.password.apple")} />;
  }
  return <ChangePassword />;
}

function ChangePassword() {
  const security = useApplicationRuntime().account.security;
  const [open, setOpen] = useState(false);
  const [password, setPassword] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [checked, setChecked] = useState(false);
  const change = useMutation({
    mutationFn: (next: string) => security.changePassword(next),
    onSuccess: () => {
      toast.success(t("web.account.password.updated"));
      setOpen(false);
    },
  });
  const hint = strengthHint(password);
  const mismatch = checked && password !== confirmation;
  const failure =
    change.error === null
      ? null
      : authErrorCode(change.error) === "reauthentication_needed"
        ? t("web.account.password.reauthenticate")
        : authErrorMessage(change.error);
  function submit() {
    setChecked(true);
    if (hint.strength === "short" || password !== confirmation) return;
    change.mutate(password);
  }
  return (
    <AccountFormRow
      title={t("web.account.password.title")}
      description={t("web.account.password.description")}
      open={open}
      onOpenChange={setOpen}
      onReset={() => {
        setPassword("");
        setConfirmation("");
        setChecked(false);
        change.reset();
      }}
      dialog={{
        title: t("web.account.password.change"),
        description: t("web.account.password.staySignedIn"),
        submitLabel: t("web.account.password.change"),
        busy: change.isPending,
        error: failure,
        onSubmit: submit,
        testId: "password-dialog",
      }}
    >
      <Field
        label={t("web.account.password.new")}
        type="password"
        autoComplete="new-password"
        value={password}
        aria-invalid={(checked && hint.strength === "short") || undefined}
        onChange={(event) => setPassword(event.target.value)}
      />
      <p className={`mt-1 mb-2 text-[12px] ${password === "" ? TONES.muted : TONES[hint.tone]}`} aria-live="polite">
        {password === "" ? t("web.account.password.minimum", { count: MIN_LENGTH }) : hint.text}
      </p>
      <Field
        label={t("web.account.password.confirm")}
        type="password"
        autoComplete="new-password"
        value={confirmation}
        aria-invalid={mismatch || undefined}
        onChange={(event) => setConfirmation(event.target.value)}
      />
      {mismatch && <p className="mt-1 mb-0 text-[12px] text-destructive">{t("auth.password.mismatch")}</p>}
    </AccountFormRow>
  );
}
