/**
 * The form of a custom connection (an MCP server). The access token stays in
 * its field: it is read from the form when saving or testing and handed to
 * the request through a ref, never kept in state, the query cache or a
 * mutation's variables; the platform never sends it back.
 */
import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useRef, useState, type FormEvent } from "react";
import { toast } from "sonner";
import { useApplicationApi, type McpDiscovery, type McpServer, type McpServerCreate } from "@lumaro/client";
import { t } from "@lumaro/localization";
import { BUTTON_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useApplicationRuntime } from "../../application/runtime";
import { queryKeys } from "../../lib/query-keys";
import { initialAuth, keepsSavedToken, mcpFormValid, mcpRequest, type McpAuth, type McpFields } from "./mcp-form";

const FIELD_CLASS = "w-full rounded-lg border border-border bg-transparent px-2.5 py-1.5 text-[13px]";
const LABEL_CLASS = "grid gap-1 text-[13px] font-medium";
const HINT_CLASS = "text-[12px] font-normal text-muted-foreground";
const AUTH_WORD = { none: "apps.mcp.authNone", bearer: "apps.mcp.authToken", oauth: "apps.mcp.authOAuth" } as const;

const failureText = (error: unknown, fallback: string) => (error instanceof Error ? error.message : fallback);

export function McpForm({
  server,
  agent,
  onSaved,
}: {
  server?: McpServer;
  agent: string;
  onSaved?(name: string): void;
}) {
  const api = useApplicationApi();
  const runtime = useApplicationRuntime();
  const queryClient = useQueryClient();
  const form = useRef<HTMLFormElement>(null);
  const outgoing = useRef<McpServerCreate | null>(null);
  const [fields, setFields] = useState<Omit<McpFields, "token">>({
    name: server?.name ?? "",
    description: server?.description ?? "",
    url: server?.url ?? "",
    auth: initialAuth(server),
    oauthClientId: server?.oauth_client_id ?? "",
  });
  const [tokenTyped, setTokenTyped] = useState(false);
  const [result, setResult] = useState<McpDiscovery | null>(null);
  const keeps = keepsSavedToken(server, fields);

  function take(): McpServerCreate {
    const token = (new FormData(form.current!).get("token") as string | null) ?? "";
    return mcpRequest({ ...fields, token });
  }
  function edit(change: Partial<Omit<McpFields, "token">>) {
    setFields((current) => ({ ...current, ...change }));
    setResult(null);
  }

  const save = useMutation({
    mutationFn: async () => {
      const request = outgoing.current!;
      outgoing.current = null;
      const { name, ...change } = request;
      const saved = server ? await api.updateMcpServer(server.name, change) : await api.createMcpServer(request);
      if (saved.auth_type === "oauth")
        await runtime.openExternal((await api.authorizeMcpServer(saved.name)).authorization_url);
      return name;
    },
    onSuccess: (name) => {
      void queryClient.invalidateQueries({ queryKey: queryKeys.mcp });
      const token = form.current?.elements.namedItem("token");
      if (token instanceof HTMLInputElement) token.value = "";
      setTokenTyped(false);
      toast.success(t("apps.mcp.saved", { name }));
      onSaved?.(name);
    },
    onError: (error) => toast.error(failureText(error, t("apps.mcp.saveFailed"))),
  });
  const test = useMutation({
    mutationFn: async () => {
      const request = outgoing.current;
      outgoing.current = null;
      return api.testMcpServer(request ?? server!.name);
    },
    onSuccess: setResult,
    onError: (error) => toast.error(failureText(error, t("apps.mcp.testFailed"))),
  });

  const busy = save.isPending || test.isPending;
  const valid = mcpFormValid({ ...fields, token: "" }, server, tokenTyped);
  function submit(event: FormEvent) {
    event.preventDefault();
    outgoing.current = take();
    save.mutate();
  }
  function runTest() {
    const bySavedName =
      server !== undefined && !tokenTyped && fields.url.trim() === server.url && fields.auth === initialAuth(server);
    outgoing.current = bySavedName ? null : take();
    test.mutate();
  }

  return (
    <form ref={form} className="grid gap-3" onSubmit={submit} noValidate data-testid="mcp-form">
      <label className={LABEL_CLASS}>
        {t("apps.mcp.name")}
        <input
          className={FIELD_CLASS}
          value={fields.name}
          maxLength={64}
          readOnly={server !== undefined}
          onChange={(event) => edit({ name: event.target.value })}
        />
        <span className={HINT_CLASS}>{t("apps.mcp.nameHint")}</span>
      </label>
      <label className={LABEL_CLASS}>
        {t("apps.mcp.description")}
        <input
          className={FIELD_CLASS}
          value={fields.description}
          maxLength={500}
          onChange={(event) => setFields((current) => ({ ...current, description: event.target.value }))}
        />
      </label>
      <label className={LABEL_CLASS}>
        {t("apps.mcp.url")}
        <input
          className={FIELD_CLASS}
          type="url"
          value={fields.url}
          maxLength={512}
          placeholder="https://"
          onChange={(event) => edit({ url: event.target.value })}
        />
      </label>
      <label className={LABEL_CLASS}>
        {t("apps.mcp.auth")}
        <select
          className={FIELD_CLASS}
          value={fields.auth}
          onChange={(event) => edit({ auth: event.target.value as McpAuth })}
        >
          {(["none", "bearer", "oauth"] as const).map((auth) => (
            <option key={auth} value={auth}>
              {t(AUTH_WORD[auth])}
            </option>
          ))}
        </select>
      </label>
      {fields.auth === "bearer" && (
        <label className={LABEL_CLASS}>
          {t("apps.mcp.authToken")}
          <input
            name="token"
            type="password"
            autoComplete="off"
            maxLength={8192}
            className={FIELD_CLASS}
            placeholder={keeps ? t("apps.mcp.tokenKeep") : undefined}
            onChange={(event) => {
              setTokenTyped(event.target.value !== "");
              setResult(null);
            }}
          />
        </label>
      )}
      {fields.auth === "oauth" && (
        <details>
          <summary className="cursor-pointer text-[13px]">{t("apps.mcp.oauthAdvanced")}</summary>
          <label className={`${LABEL_CLASS} mt-2`}>
            {t("apps.mcp.clientId")}
            <input
              className={FIELD_CLASS}
              value={fields.oauthClientId}
              maxLength={512}
              onChange={(event) => setFields((current) => ({ ...current, oauthClientId: event.target.value }))}
            />
            <span className={HINT_CLASS}>{t("apps.mcp.clientIdHint")}</span>
          </label>
        </details>
      )}
      <p className="m-0 text-[12px] text-muted-foreground">{t("apps.mcp.trust")}</p>
      {result && <TestResult result={result} agent={agent} />}
      <div className="flex justify-end gap-2">
        {fields.auth !== "oauth" && (
          <button type="button" className={SECONDARY_BUTTON_CLASS} disabled={!valid || busy} onClick={runTest}>
            {t("apps.mcp.testConnection")}
          </button>
        )}
        <button type="submit" className={BUTTON_CLASS} disabled={!valid || busy}>
          {t(fields.auth === "oauth" ? "apps.mcp.saveSignIn" : server ? "apps.mcp.saveChanges" : "apps.mcp.add")}
        </button>
      </div>
    </form>
  );
}

function TestResult({ result, agent }: { result: McpDiscovery; agent: string }) {
  if (!result.connected)
    return (
      <div role="alert" className="rounded-lg border border-border px-3 py-2 text-[13px]">
        <strong>{t("apps.mcp.testFailedTitle")}</strong>
        <div className="text-muted-foreground">{result.error ?? t("apps.mcp.testFailedFallback")}</div>
      </div>
    );
  return (
    <details className="rounded-lg border border-border px-3 py-2 text-[13px]">
      <summary className="cursor-pointer">
        <strong>{t("apps.mcp.testSucceeded")}</strong> ·{" "}
        {t("apps.mcp.toolsAvailableToAgent", { agent, count: result.tools.length })}
      </summary>
      <ul className="mt-1 mb-0 pl-4">
        {result.tools.map((tool) => (
          <li key={tool.name}>{tool.name.replace(/[_-]/g, " ")}</li>
        ))}
      </ul>
    </details>
  );
}
