export interface HelperCardProps {
  readonly runId: string;
  readonly chatId: string;
  readonly agentName: string;
}

/** A helper run of the conversation: its name, what it does now, and its outcome. */
export function HelperCard({ runId }: HelperCardProps) {
  return <div data-helper-run={runId} />;
}
