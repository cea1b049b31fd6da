export { invoke } from "./invoke";
export { Channel } from "./channel";
export { listen, type NativeEvent } from "./events";
export { getName, getVersion } from "./application";
export { NATIVE_UNAVAILABLE, type RawBody } from "./bridge";
