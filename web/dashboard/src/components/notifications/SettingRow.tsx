import { useId, type ReactNode } from "react";
import { OnOffSwitch } from "@lumaro/ui";

export const GROUP_CLASS = "grid gap-0 rounded-panel border border-border bg-card px-4";
const ROW_CLASS = "flex items-center gap-4 border-b border-border py-3 last:border-b-0";

/** One row of a settings group: its name and description on the left, its control on the right. */
export function SettingRow({
  title,
  description,
  control,
  labelFor,
}: {
  title: string;
  description?: ReactNode;
  control: ReactNode;
  labelFor?: string;
}) {
  return (
    <div className={ROW_CLASS}>
      <div className="grid min-w-0 flex-1 gap-0.5">
        <label htmlFor={labelFor} className="text-[14px] font-medium">
          {title}
        </label>
        {description !== undefined && <p className="m-0 text-[13px] text-muted-foreground">{description}</p>}
      </div>
      {control}
    </div>
  );
}

/** A row with a switch bound to one preference. */
export function SwitchRow({
  title,
  description,
  checked,
  disabled,
  onChange,
  testId,
}: {
  title: string;
  description?: string;
  checked: boolean;
  disabled: boolean;
  onChange(checked: boolean): void;
  testId: string;
}) {
  const id = useId();
  return (
    <SettingRow
      title={title}
      description={description}
      labelFor={id}
      control={<OnOffSwitch id={id} checked={checked} disabled={disabled} onChange={onChange} data-testid={testId} />}
    />
  );
}

export function SettingGroup({
  title,
  description,
  children,
}: {
  title: string;
  description?: string;
  children: ReactNode;
}) {
  return (
    <section className="mt-6 grid gap-2">
      <h2 className="m-0 text-[13px] font-semibold text-muted-foreground">{title}</h2>
      {description !== undefined && <p className="m-0 text-[13px] text-muted-foreground">{description}</p>}
      <div className={GROUP_CLASS}>{children}</div>
    </section>
  );
}
