import { useRouter } from "../../application/use-navigation";
import { useAgentConfig } from "../../hooks/platform";
import { agentDisplayName } from "../agent/usePauseAgent";
import { EditComposer } from "./EditComposer";
import { MemoryDetail } from "./MemoryDetail";
import { MemoryIndex } from "./MemoryIndex";
import { useChatDirectory } from "./useChatDirectory";
import { useMemory } from "./useMemories";

function DetailComposer({ id, agentName }: { id: string; agentName: string }) {
  const memory = useMemory(id).data;
  return memory === undefined ? null : <EditComposer key={id} memory={memory} agentName={agentName} />;
}

/** What the agent remembers: the index, or one memory when the address names it. */
export function MemoryScreen() {
  const navigation = useRouter();
  const agentName = agentDisplayName(useAgentConfig().data);
  const chats = useChatDirectory(agentName);
  const id = navigation.searchParams.get("memory");
  return (
    <div className="mx-auto grid w-full max-w-[720px] gap-5 px-6 py-6" data-testid="screen-memory">
      {id === null ? (
        <>
          <MemoryIndex agentName={agentName} chats={chats} />
          <EditComposer memory={null} agentName={agentName} />
        </>
      ) : (
        <>
          <MemoryDetail key={id} id={id} agentName={agentName} chats={chats} />
          <DetailComposer id={id} agentName={agentName} />
        </>
      )}
    </div>
  );
}
