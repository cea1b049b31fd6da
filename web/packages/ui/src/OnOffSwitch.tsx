import { Switch } from "@base-ui/react/switch";

export interface OnOffSwitchProps {
  readonly checked: boolean;
  readonly onChange: (checked: boolean) => void;
  readonly disabled?: boolean;
  readonly id?: string;
  readonly "aria-label"?: string;
  readonly "aria-labelledby"?: string;
  readonly "aria-describedby"?: string;
  readonly "data-testid"?: string;
}

/** An on/off switch; name it with a label, or with the id of a visible one. */
export function OnOffSwitch({ checked, onChange, disabled = false, ...rest }: OnOffSwitchProps) {
  return (
    <Switch.Root
      {...rest}
      nativeButton
      render={<button type="button" />}
      checked={checked}
      disabled={disabled}
      onCheckedChange={(next) => onChange(next)}
      className="relative h-5 w-9 flex-none cursor-pointer rounded-[10px] bg-input p-0 outline-offset-2 focus-visible:outline-2 focus-visible:outline-ring data-checked:bg-primary data-disabled:cursor-default data-disabled:opacity-50"
    >
      <Switch.Thumb className="absolute top-0.5 left-0.5 size-4 rounded-full bg-white shadow transition-transform duration-120 ease-out data-checked:translate-x-4" />
    </Switch.Root>
  );
}
