import { Menu } from "@base-ui/react/menu";
import { MoreHorizontal } from "lucide-react";
import type { ReactNode } from "react";
import { t } from "@lumaro/localization";
import { ICON_BUTTON_CLASS, MENU_ITEM_CLASS, OnOffSwitch, POPUP_CLASS } from "@lumaro/ui";

export interface RowOption {
  readonly label: string;
  onSelect(): void;
  readonly children?: readonly RowOption[];
}

/** A row's title and lines, with its switch and options menu at the end. */
export function ScheduleRow({
  title,
  lines,
  enabled,
  onToggle,
  options,
  testId,
}: {
  title: string;
  lines: readonly ReactNode[];
  enabled: boolean | null;
  onToggle(next: boolean): void;
  options: readonly RowOption[];
  testId: string;
}) {
  return (
    <li className="flex items-center gap-3 border-b border-border py-3" data-testid={testId}>
      <div className="grid min-w-0 flex-1 gap-0.5">
        <span className="truncate text-[14px] font-medium">{title}</span>
        {lines.map((line, index) => (
          <span key={index} className="truncate text-[12px] text-muted-foreground">
            {line}
          </span>
        ))}
      </div>
      {enabled !== null && <OnOffSwitch aria-label={t("scheduled.enabled")} checked={enabled} onChange={onToggle} />}
      <OptionsMenu label={t("scheduled.options", { name: title })} options={options} />
    </li>
  );
}

function OptionItems({ options }: { options: readonly RowOption[] }) {
  return options.map((option) =>
    option.children === undefined ? (
      <Menu.Item key={option.label} className={MENU_ITEM_CLASS} onClick={option.onSelect}>
        {option.label}
      </Menu.Item>
    ) : (
      <Menu.SubmenuRoot key={option.label}>
        <Menu.SubmenuTrigger className={MENU_ITEM_CLASS}>{option.label}</Menu.SubmenuTrigger>
        <Menu.Portal>
          <Menu.Positioner side="left" align="start">
            <Menu.Popup className={POPUP_CLASS}>
              <OptionItems options={option.children} />
            </Menu.Popup>
          </Menu.Positioner>
        </Menu.Portal>
      </Menu.SubmenuRoot>
    ),
  );
}

function OptionsMenu({ label, options }: { label: string; options: readonly RowOption[] }) {
  return (
    <Menu.Root>
      <Menu.Trigger className={ICON_BUTTON_CLASS} aria-label={label}>
        <MoreHorizontal size={16} aria-hidden />
      </Menu.Trigger>
      <Menu.Portal>
        <Menu.Positioner side="bottom" align="end" sideOffset={4}>
          <Menu.Popup className={`${POPUP_CLASS} z-40 min-w-44`}>
            <OptionItems options={options} />
          </Menu.Popup>
        </Menu.Positioner>
      </Menu.Portal>
    </Menu.Root>
  );
}
