import { Channel, invoke } from "../native";
import { createNativeFetch } from "./native-fetch";

/** The fetch every platform and sign-in request goes through. */
export const nativeFetch = createNativeFetch({
  invoke: (command, args, raw) => invoke(command, args, raw),
  createChannel: () => new Channel<unknown>(),
});
