import { CreditCard, Eye, Pencil, Send, Share2, Shield, Trash2, type LucideIcon } from "lucide-react";
import type { PermissionCategory } from "@lumaro/client";

const ICONS: Readonly<Record<PermissionCategory, LucideIcon>> = {
  read: Eye,
  write: Pencil,
  send: Send,
  delete: Trash2,
  share: Share2,
  pay: CreditCard,
  unknown: Shield,
};

/** The icon of what kind of action an approval allows. */
export function ApprovalIcon({
  category,
  size = 16,
}: {
  readonly category: PermissionCategory;
  readonly size?: number;
}) {
  const Icon = ICONS[category];
  return <Icon aria-hidden="true" size={size} className="flex-none text-muted-foreground" data-category={category} />;
}
