import { invoke } from "./invoke";

export function getVersion(): Promise<string> {
  return invoke<string>("app|version");
}

export function getName(): Promise<string> {
  return invoke<string>("app|name");
}
