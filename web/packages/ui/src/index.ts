import "./ui.css";

export { Spinner, CenteredSpinner } from "./Spinner";
export { StatePlaceholder, type StatePlaceholderProps } from "./StatePlaceholder";
export { ConfirmDialog, InformationDialog, type ConfirmDialogProps, type InformationDialogProps } from "./Dialogs";
