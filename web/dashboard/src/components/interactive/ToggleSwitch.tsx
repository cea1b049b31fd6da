import { Switch } from "@base-ui/react/switch";

/** An on/off switch named by a visible label elsewhere. */
export function ToggleSwitch({
  checked,
  disabled,
  labelledBy,
  onChange,
}: {
  checked: boolean;
  disabled: boolean;
  labelledBy: string;
  onChange: (checked: boolean) => void;
}) {
  return (
    <Switch.Root
      checked={checked}
      disabled={disabled}
      aria-labelledby={labelledBy}
      onCheckedChange={(next) => onChange(next)}
      className="relative h-5 w-9 flex-none rounded-[10px] bg-input p-0 outline-offset-2 focus-visible:outline-2 focus-visible:outline-ring data-checked:bg-primary data-disabled:opacity-50"
    >
      <Switch.Thumb className="absolute top-0.5 left-0.5 size-4 rounded-full bg-white transition-transform duration-120 ease-out data-checked:translate-x-4" />
    </Switch.Root>
  );
}
