/** The line a decided approval leaves under the tool group of its call. */
import type { Approval } from "@lumaro/client";
import { localization, t } from "@lumaro/localization";
import { capitalFirst, inputText } from "./label-subjects";
import { isBlank } from "./messages";
import { toolLabel } from "./tool-labels";

export type OutcomeMark = "approved" | "denied" | "expired";

export interface ApprovalOutcomeLine {
  readonly mark: OutcomeMark;
  readonly status: string;
  readonly text: string;
}

function parsed(json: string): unknown {
  try {
    return JSON.parse(json);
  } catch {
    return json;
  }
}

/** The agent's own words for a browser step, else the tool's action phrase. */
export function approvalTitle(approval: Pick<Approval, "tool_name" | "arguments_json">): string {
  const input = parsed(approval.arguments_json);
  const words =
    approval.tool_name === "browser_confirm"
      ? inputText(input, "summary")
      : approval.tool_name === "browser_hand_over"
        ? inputText(input, "reason")
        : null;
  if (!isBlank(words)) return words!.trim();
  const label = toolLabel(approval.tool_name, input);
  return capitalFirst(label.intent ?? label.title);
}

const MARKS: Readonly<Record<Exclude<Approval["status"], "pending">, OutcomeMark>> = {
  approved: "approved",
  denied: "denied",
  expired: "expired",
};

export function approvalOutcome(approval: Approval): ApprovalOutcomeLine | null {
  if (approval.status === "pending") return null;
  const mark = MARKS[approval.status];
  const title = approvalTitle(approval);
  const time =
    approval.resolved_at === null
      ? null
      : localization.formatDate(approval.resolved_at, { hour: "numeric", minute: "2-digit" });
  return {
    mark,
    status: t(`chat.approvalOutcome.${mark}`),
    text: time === null ? title : t("chat.approvalOutcome.withTime", { title, time }),
  };
}
