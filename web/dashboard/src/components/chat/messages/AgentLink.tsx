import { useCallback, type AnchorHTMLAttributes, type MouseEvent } from "react";
import { toast } from "sonner";
import { errorText } from "@lumaro/core";
import { useApplicationRuntime } from "../../../application/runtime";
import { externalTarget } from "../../../lib/chat/markdown-links";

export type AgentLinkHandler = (event: MouseEvent<HTMLElement>, href: string | null | undefined) => void;

/**
 * What a click on a link the agent wrote does: an absolute web or mail
 * address opens in the user's browser or mail program; anything else does
 * nothing. The page itself never follows the link.
 */
export function useAgentLinkHandler(): AgentLinkHandler {
  const runtime = useApplicationRuntime();
  return useCallback(
    (event, href) => {
      event.preventDefault();
      const target = externalTarget(href);
      if (target === null) return;
      runtime.openExternal(target).catch((error: unknown) => toast.error(errorText(error)));
    },
    [runtime],
  );
}

export type AgentLinkProps = Omit<AnchorHTMLAttributes<HTMLAnchorElement>, "href" | "onClick"> & {
  readonly href: string;
};

/** A link in the agent's words or results; see `useAgentLinkHandler`. */
export function AgentLink({ href, children, className, ...rest }: AgentLinkProps) {
  const open = useAgentLinkHandler();
  return (
    <a
      {...rest}
      href={href}
      rel="noreferrer noopener"
      className={className ?? "text-primary underline underline-offset-2 hover:opacity-80"}
      onClick={(event) => open(event, href)}
    >
      {children}
    </a>
  );
}
