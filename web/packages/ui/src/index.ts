export { Spinner, CenteredSpinner } from "./Spinner";
export { StatePlaceholder, type StatePlaceholderProps } from "./StatePlaceholder";
export { PlainComposer, type PlainComposerProps } from "./PlainComposer";
export { OnOffSwitch, type OnOffSwitchProps } from "./OnOffSwitch";
export { LogoImage, type LogoImageProps } from "./LogoImage";
export { FormActions, type FormActionsProps } from "./FormActions";
export { BUTTON_CLASS, ICON_BUTTON_CLASS, MENU_ITEM_CLASS, POPUP_CLASS, SECONDARY_BUTTON_CLASS } from "./classes";
export {
  BACKDROP_CLASS,
  TITLE_CLASS as DIALOG_TITLE_CLASS,
  dialogClass,
  ConfirmDialog,
  InformationDialog,
  type ConfirmDialogProps,
  type InformationDialogProps,
} from "./Dialogs";
