export interface ComposerBannersProps {
  readonly chatId: string;
  readonly agentName: string;
  readonly isHome: boolean;
}

/** The one banner above the composer that matters most now, with a count of the others. */
export function ComposerBanners(_props: ComposerBannersProps) {
  return null;
}
