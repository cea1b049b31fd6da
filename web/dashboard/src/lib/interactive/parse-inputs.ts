import type { InteractiveInput } from "./types";
import { array, fail, identifier, isAllowedNumber, item, member, number, object, text, type Json } from "./validation";

export const MAX_TEXT_VALUE = 4000;

function optionalNumber(value: Json, path: string): number | undefined {
  return value === undefined ? undefined : number(value, path);
}

function numberInput(value: Json, path: string, id: string, label: string): InteractiveInput {
  const input = object(value, path, ["kind", "id", "label", "value", "min", "max", "step"]);
  const current = number(input.value, member(path, "value"));
  const min = optionalNumber(input.min, member(path, "min"));
  const max = optionalNumber(input.max, member(path, "max"));
  const step = optionalNumber(input.step, member(path, "step"));
  const ordered = (min === undefined || min <= current) && (max === undefined || current <= max);
  if (!ordered || (min !== undefined && max !== undefined && min > max)) {
    fail(path, "a default within an ordered numeric range");
  }
  if (step !== undefined && step <= 0) fail(member(path, "step"), "a positive number");
  return {
    kind: "number",
    id,
    label,
    value: current,
    ...(min !== undefined && { min }),
    ...(max !== undefined && { max }),
    ...(step !== undefined && { step }),
  };
}

function selectInput(value: Json, path: string, id: string, label: string): InteractiveInput {
  const input = object(value, path, ["kind", "id", "label", "value", "options"]);
  const optionsPath = member(path, "options");
  const options = array(input.options, optionsPath, 1, 32).map((option, index) => {
    const optionPath = item(optionsPath, index);
    const entry = object(option, optionPath, ["label", "value"]);
    return {
      label: text(entry.label, member(optionPath, "label")),
      value: number(entry.value, member(optionPath, "value")),
    };
  });
  const values = new Set(options.map((option) => option.value));
  if (values.size !== options.length || !isAllowedNumber(input.value) || !values.has(input.value)) {
    fail(optionsPath, "unique option values containing the default");
  }
  return { kind: "select", id, label, value: input.value, options };
}

function toggleInput(value: Json, path: string, id: string, label: string): InteractiveInput {
  const input = object(value, path, ["kind", "id", "label", "value"]);
  if (typeof input.value !== "boolean") fail(member(path, "value"), "a boolean");
  return { kind: "toggle", id, label, value: input.value };
}

function textInput(value: Json, path: string, id: string, label: string): InteractiveInput {
  const input = object(value, path, ["kind", "id", "label", "value"]);
  return { kind: "text", id, label, value: text(input.value, member(path, "value"), MAX_TEXT_VALUE, true) };
}

const FORMS = { number: numberInput, select: selectInput, toggle: toggleInput, text: textInput } as const;

function parseInput(value: Json, path: string): InteractiveInput {
  const kind = object(value, path, ["kind", "id", "label", "value", "min", "max", "step", "options"]).kind;
  if (typeof kind !== "string" || !Object.hasOwn(FORMS, kind))
    fail(member(path, "kind"), "number, select, toggle or text");
  const record = value as Record<string, Json>;
  const id = identifier(record.id, member(path, "id"));
  const label = text(record.label, member(path, "label"));
  return FORMS[kind as keyof typeof FORMS](value, path, id, label);
}

export function parseInputs(value: Json, path: string): readonly InteractiveInput[] {
  const inputs = array(value, path, 0, 32).map((input, index) => parseInput(input, item(path, index)));
  const seen = new Set<string>();
  inputs.forEach((input, index) => {
    if (seen.has(input.id)) fail(member(item(path, index), "id"), "unique input identifiers");
    seen.add(input.id);
  });
  return inputs;
}
