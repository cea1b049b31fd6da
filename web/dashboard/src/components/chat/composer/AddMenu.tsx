import { Menu } from "@base-ui/react/menu";
import { Camera, Paperclip, Plus, Sparkles } from "lucide-react";
import { useRef, type RefObject } from "react";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, MENU_ITEM_CLASS, POPUP_CLASS } from "@lumaro/ui";

export interface AddMenuProps {
  readonly disabled: boolean;
  /** The message field, focused again when "Use a skill" closes the menu. */
  readonly field: RefObject<HTMLTextAreaElement | null>;
  onFiles(files: File[]): void;
  onScreenshot(): void;
  onUseSkill(): void;
}

/** The "+" menu: files from the picker, a screenshot, or a skill. */
export function AddMenu({ disabled, field, onFiles, onScreenshot, onUseSkill }: AddMenuProps) {
  const picker = useRef<HTMLInputElement>(null);
  const focusField = useRef(false);
  return (
    <>
      <input
        ref={picker}
        type="file"
        multiple
        hidden
        data-testid="composer-file-input"
        onChange={(event) => {
          const files = [...(event.target.files ?? [])];
          event.target.value = "";
          if (files.length > 0) onFiles(files);
        }}
      />
      <Menu.Root>
        <Menu.Trigger
          className={ICON_BUTTON_CLASS}
          aria-label={t("chat.composer.addMenu")}
          disabled={disabled}
          data-testid="composer-add"
        >
          <Plus size={18} aria-hidden="true" />
        </Menu.Trigger>
        <Menu.Portal>
          <Menu.Positioner side="top" align="start" sideOffset={6}>
            <Menu.Popup
              className={`min-w-[200px] ${POPUP_CLASS}`}
              finalFocus={() => {
                if (!focusField.current) return true;
                focusField.current = false;
                return field.current ?? true;
              }}
            >
              <Menu.Item className={MENU_ITEM_CLASS} onClick={() => picker.current?.click()}>
                <Paperclip size={16} aria-hidden="true" />
                {t("aiElements.addFiles")}
              </Menu.Item>
              <Menu.Item className={MENU_ITEM_CLASS} onClick={onScreenshot}>
                <Camera size={16} aria-hidden="true" />
                {t("aiElements.screenshot")}
              </Menu.Item>
              <Menu.Item
                className={MENU_ITEM_CLASS}
                onClick={() => {
                  focusField.current = true;
                  onUseSkill();
                }}
              >
                <Sparkles size={16} aria-hidden="true" />
                {t("chat.composer.useSkill")}
              </Menu.Item>
            </Menu.Popup>
          </Menu.Positioner>
        </Menu.Portal>
      </Menu.Root>
    </>
  );
}
