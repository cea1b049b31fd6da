/** The Apps area's Add menu: an app, a custom connection, a skill from GitHub or a skill source. */
import { Menu } from "@base-ui/react/menu";
import { useState } from "react";
import { t } from "@lumaro/localization";
import { MENU_ITEM_CLASS, POPUP_CLASS, SECONDARY_BUTTON_CLASS } from "@lumaro/ui";
import { useRouter } from "../../application/use-navigation";
import { AddMcpDialog } from "./AddMcpDialog";
import { AddSkillDialog, AddSourceDialog } from "./AddSkillDialogs";
import { sourcePage } from "./SkillSources";

type Adding = "connection" | "skill" | "source" | null;

export function AddAppMenu({ agent }: { agent: string }) {
  const router = useRouter();
  const [adding, setAdding] = useState<Adding>(null);
  const close = () => setAdding(null);
  const items = [
    { label: t("apps.add.app"), onClick: () => router.replace("/apps?tab=browse") },
    { label: t("apps.add.customConnection"), onClick: () => setAdding("connection") },
    { label: t("apps.add.skillFromGitHub"), onClick: () => setAdding("skill") },
    { label: t("apps.add.skillSource"), onClick: () => setAdding("source") },
  ];
  return (
    <>
      <Menu.Root>
        <Menu.Trigger className={SECONDARY_BUTTON_CLASS}>{t("apps.add.menu")}</Menu.Trigger>
        <Menu.Portal>
          <Menu.Positioner side="bottom" align="end" sideOffset={4}>
            <Menu.Popup className={`${POPUP_CLASS} z-40 min-w-44`}>
              {items.map((item) => (
                <Menu.Item key={item.label} className={MENU_ITEM_CLASS} onClick={item.onClick}>
                  {item.label}
                </Menu.Item>
              ))}
            </Menu.Popup>
          </Menu.Positioner>
        </Menu.Portal>
      </Menu.Root>
      {adding === "connection" && (
        <AddMcpDialog
          agent={agent}
          onClose={close}
          onSaved={(name) => router.push(`/apps/mcp/${encodeURIComponent(name)}`)}
        />
      )}
      {adding === "skill" && (
        <AddSkillDialog
          onClose={close}
          onAdded={() => {
            close();
            router.replace("/apps?tab=skills");
          }}
        />
      )}
      {adding === "source" && (
        <AddSourceDialog
          onClose={close}
          onAdded={(source) => {
            close();
            router.push(sourcePage(source.id));
          }}
        />
      )}
    </>
  );
}
