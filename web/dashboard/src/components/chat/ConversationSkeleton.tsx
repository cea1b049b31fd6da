/** Four grey message shapes while a conversation loads. */
export function ConversationSkeleton({ testId }: { testId: string }) {
  return (
    <div className="mx-auto my-0 flex w-[min(720px,100%)] flex-col gap-3 p-6" aria-busy="true" data-testid={testId}>
      {["agent", "user", "agent", "user"].map((side, index) => (
        <span
          key={index}
          className={`h-11 rounded-[14px] bg-muted ${side === "user" ? "w-[40%] self-end" : "w-[60%]"}`}
        />
      ))}
    </div>
  );
}
