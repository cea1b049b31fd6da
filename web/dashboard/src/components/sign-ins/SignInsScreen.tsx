import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";
import { useApplicationApi, type SavedSignIn } from "@lumaro/client";
import { errorText } from "@lumaro/core";
import { localization, t } from "@lumaro/localization";
import { BUTTON_CLASS, ConfirmDialog, SECONDARY_BUTTON_CLASS, StatePlaceholder } from "@lumaro/ui";
import { useAgentConfig } from "../../hooks/platform";
import { queryKeys } from "../../lib/query-keys";
import { agentDisplayName } from "../agent/usePauseAgent";
import { ListSkeleton, PageHeader, SettingsPage } from "../permissions/SettingsPage";
import { SignInForm } from "./SignInForm";

type Editing = { kind: "add" } | { kind: "edit"; saved: SavedSignIn } | null;

function description(item: SavedSignIn): string {
  const used =
    item.last_used_at === null
      ? t("signIns.notUsed")
      : t("signIns.lastUsed", { date: localization.formatDate(item.last_used_at, { dateStyle: "medium" }) });
  return [item.username, item.has_code ? t("signIns.authenticator") : null, used].filter(Boolean).join(" · ");
}

export function SignInsScreen() {
  const api = useApplicationApi();
  const name = agentDisplayName(useAgentConfig().data);
  const signIns = useQuery({
    queryKey: queryKeys.signIns,
    queryFn: ({ signal }) => api.listSignIns({ signal }),
    retry: false,
  });
  const [editing, setEditing] = useState<Editing>(null);
  const items = signIns.data?.available === true ? signIns.data.items : null;
  const available = items !== null;
  const addButton = (
    <button type="button" className={BUTTON_CLASS} onClick={() => setEditing({ kind: "add" })}>
      {t("signIns.add")}
    </button>
  );
  return (
    <SettingsPage testId="screen-sign-ins">
      <PageHeader
        title={t("signIns.title")}
        description={t("signIns.description", { name })}
        action={available ? addButton : undefined}
      />
      {signIns.isPending && <ListSkeleton rows={3} />}
      {signIns.isError && (
        <StatePlaceholder
          alert
          title={t("signIns.loadFailed")}
          detail={errorText(signIns.error)}
          actionLabel={t("common.tryAgain")}
          onAction={() => void signIns.refetch()}
        />
      )}
      {signIns.isSuccess && !available && (
        <StatePlaceholder title={t("signIns.unavailable")} detail={t("signIns.unavailableDetail", { name })} />
      )}
      {items?.length === 0 && (
        <StatePlaceholder
          title={t("signIns.empty")}
          detail={t("signIns.emptyDetail", { name })}
          actionLabel={t("signIns.add")}
          onAction={() => setEditing({ kind: "add" })}
        />
      )}
      {items !== null && items.length > 0 && (
        <ul
          className="m-0 grid list-none divide-y divide-border rounded-xl border border-border p-0"
          data-testid="sign-ins-list"
        >
          {items.map((item) => (
            <SignInRow key={item.id} item={item} onOpen={() => setEditing({ kind: "edit", saved: item })} />
          ))}
        </ul>
      )}
      <p className="mt-4 text-[12px] leading-[1.45] text-muted-foreground">{t("signIns.note")}</p>
      {editing && (
        <SignInForm
          saved={editing.kind === "edit" ? editing.saved : undefined}
          agentName={name}
          onClose={() => setEditing(null)}
        />
      )}
    </SettingsPage>
  );
}

function SignInRow({ item, onOpen }: { item: SavedSignIn; onOpen(): void }) {
  const api = useApplicationApi();
  const queryClient = useQueryClient();
  const [confirming, setConfirming] = useState(false);
  const remove = useMutation({
    mutationFn: () => api.deleteSignIn(item.id),
    onSuccess: () => {
      setConfirming(false);
      toast.success(t("signIns.removed"));
      void queryClient.invalidateQueries({ queryKey: queryKeys.signIns });
    },
    onError: (error) => toast.error(errorText(error)),
  });
  return (
    <li className="flex items-center gap-3 px-3 py-2.5" data-sign-in={item.id}>
      <button
        type="button"
        className="min-w-0 flex-1 cursor-pointer border-0 bg-transparent p-0 text-left text-inherit"
        onClick={onOpen}
      >
        <div className="text-[13px] font-medium">{item.site}</div>
        <div className="text-[12px] text-muted-foreground">{description(item)}</div>
      </button>
      <button type="button" className={SECONDARY_BUTTON_CLASS} onClick={() => setConfirming(true)}>
        {t("signIns.remove")}
      </button>
      <ConfirmDialog
        open={confirming}
        title={t("signIns.removeTitle", { site: item.site })}
        detail={t("signIns.removeDetail")}
        cancelLabel={t("common.cancel")}
        confirmLabel={t("signIns.remove")}
        confirmDisabled={remove.isPending}
        onConfirm={() => remove.mutate()}
        onCancel={() => !remove.isPending && setConfirming(false)}
      />
    </li>
  );
}
