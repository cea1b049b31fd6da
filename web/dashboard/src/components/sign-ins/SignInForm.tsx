/**
 * The dialog that adds or edits a saved sign-in. The password and the
 * authenticator key stay in their fields until sent: they are read from the
 * form at submit, handed to the request through a ref that the request empties,
 * and never enter component state, the query cache or a mutation's variables.
 */
import { Dialog } from "@base-ui/react/dialog";
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useRef, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { useApplicationApi, type SavedSignIn, type SaveSignInInput, type UpdateSignInInput } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { t } from "@lumaro/localization";
import { BACKDROP_CLASS, DIALOG_TITLE_CLASS, dialogClass, FormActions } from "@lumaro/ui";
import { queryKeys } from "../../lib/query-keys";
import { newSignIn, signInChange, type SignInFields } from "./sign-in-request";

type Outgoing = { kind: "save"; body: SaveSignInInput } | { kind: "update"; id: string; body: UpdateSignInInput };

const FIELD_CLASS =
  "w-full rounded-lg border border-border bg-transparent px-2.5 py-1.5 text-[13px] disabled:opacity-50";
const LABEL_CLASS = "grid gap-1 text-[13px] font-medium";
const HINT_CLASS = "text-[12px] font-normal text-muted-foreground";

function readFields(form: HTMLFormElement): SignInFields {
  const data = new FormData(form);
  const text = (name: string) => (data.get(name) as string | null) ?? "";
  return {
    site: text("site"),
    username: text("username"),
    password: text("password"),
    code: text("code"),
    removeCode: data.get("remove-code") === "on",
  };
}

export function SignInForm({
  saved,
  agentName,
  onClose,
}: {
  /** The sign-in being edited; absent when adding one. */
  saved?: SavedSignIn;
  agentName: string;
  onClose(): void;
}) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const outgoing = useRef<Outgoing | null>(null);
  const [alert, setAlert] = useState<string | null>(null);
  const [typingCode, setTypingCode] = useState(false);
  const send = useMutation({
    mutationFn: async () => {
      const request = outgoing.current!;
      outgoing.current = null;
      if (request.kind === "save") await api.saveSignIn(request.body);
      else await api.updateSignIn(request.id, request.body);
    },
    onSuccess: () => {
      void queryClient.invalidateQueries({ queryKey: queryKeys.signIns });
      toast.success(t("signIns.saved"));
      onClose();
    },
    onError: (error) => setAlert(errorText(error)),
  });
  const busy = send.isPending;

  function submit(event: FormEvent<HTMLFormElement>) {
    event.preventDefault();
    const fields = readFields(event.currentTarget);
    if (saved === undefined) {
      const body = newSignIn(fields);
      if (body === null) return setAlert(t("signIns.form.required"));
      outgoing.current = { kind: "save", body };
    } else {
      const body = signInChange(saved, fields);
      if (Object.keys(body).length === 0) return onClose();
      outgoing.current = { kind: "update", id: saved.id, body };
    }
    setAlert(null);
    send.mutate();
  }

  return (
    <Dialog.Root open onOpenChange={(open) => !open && !busy && onClose()}>
      <Dialog.Portal>
        <Dialog.Backdrop className={BACKDROP_CLASS} />
        <Dialog.Popup className={dialogClass("w-[min(440px,calc(100vw-32px))]")} data-testid="sign-in-form">
          <Dialog.Title className={DIALOG_TITLE_CLASS}>
            {saved ? t("signIns.form.editTitle", { site: saved.site }) : t("signIns.form.addTitle")}
          </Dialog.Title>
          <Dialog.Description className="mx-0 mt-0 mb-3 text-[13px] text-muted-foreground">
            {t("signIns.form.description", { name: agentName })}
          </Dialog.Description>
          <form className="grid gap-3" onSubmit={submit} noValidate>
            {alert !== null && (
              <p role="alert" className="m-0 rounded-lg bg-destructive/10 px-2.5 py-1.5 text-[13px] text-destructive">
                {alert}
              </p>
            )}
            {saved === undefined && (
              <label className={LABEL_CLASS}>
                {t("signIns.form.website")}
                <input
                  name="site"
                  type="url"
                  inputMode="url"
                  autoComplete="off"
                  autoCapitalize="off"
                  spellCheck={false}
                  placeholder="example.com"
                  disabled={busy}
                  className={FIELD_CLASS}
                />
                <span className={HINT_CLASS}>{t("signIns.form.websiteHint")}</span>
              </label>
            )}
            <label className={LABEL_CLASS}>
              {t("signIns.form.username")}
              <input
                name="username"
                autoComplete="off"
                defaultValue={saved?.username}
                disabled={busy}
                className={FIELD_CLASS}
              />
            </label>
            <label className={LABEL_CLASS}>
              {t("signIns.form.password")}
              <input
                name="password"
                type="password"
                autoComplete="new-password"
                placeholder={saved ? t("signIns.form.keepPassword") : undefined}
                disabled={busy}
                className={FIELD_CLASS}
              />
            </label>
            <label className={LABEL_CLASS}>
              {t("signIns.form.code")}
              <input
                name="code"
                type="password"
                autoComplete="off"
                placeholder={saved?.has_code ? t("signIns.form.keepCode") : undefined}
                disabled={busy}
                onChange={(event) => setTypingCode(event.target.value.trim() !== "")}
                className={FIELD_CLASS}
              />
              <span className={HINT_CLASS}>{t("signIns.form.codeHint")}</span>
            </label>
            {saved?.has_code && (
              <label className="flex items-center gap-2 text-[13px]">
                <input name="remove-code" type="checkbox" disabled={busy || typingCode} />
                {t("signIns.form.removeCode")}
              </label>
            )}
            <FormActions
              className="mt-1"
              cancelLabel={t("common.cancel")}
              onCancel={onClose}
              submitLabel={t("signIns.form.save")}
              busy={busy}
            />
          </form>
        </Dialog.Popup>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
