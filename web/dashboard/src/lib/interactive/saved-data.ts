import type { AppValue } from "@lumaro/client";
import { t } from "@lumaro/localization";
import type { InteractiveSpec, InteractiveValues } from "./types";
import { initialValues, validateValues } from "./values";

/** An interactive app's saved values, with the envelope they came in and its revision. */
export interface SavedValues {
  readonly values: InteractiveValues;
  readonly revision: number;
  /** The saved object; members other than the values are kept on the next save. */
  readonly envelope: Readonly<Record<string, AppValue>>;
}

function isRecord(value: AppValue): value is { [key: string]: AppValue } {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

/**
 * Reads an app's saved data: nothing saved yet gives the initial values, an
 * envelope of version 1 its checked values; anything else is refused.
 */
export function readSavedValues(spec: InteractiveSpec, saved: { data: AppValue; revision: number }): SavedValues {
  const { data, revision } = saved;
  if (data === null) return { values: initialValues(spec), revision, envelope: { version: 1 } };
  if (!isRecord(data) || data.version !== 1) throw new Error(t("viewer.interactive.unsupportedData"));
  return { values: validateValues(spec, data.values), revision, envelope: data };
}

/** The data to save for changed values: the loaded envelope with the new values. */
export function savedEnvelope(saved: SavedValues, values: InteractiveValues): AppValue {
  return { ...saved.envelope, version: 1, values: { ...values } };
}
