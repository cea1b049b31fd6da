import { Channel, invoke } from "../native";
import { createNativeFetch } from "./native-fetch";

/** The fetch every platform and sign-in request goes through. */
export const nativeFetch = createNativeFetch({
  invoke: (command, args) => invoke(command, args),
  createChannel: () => new Channel<unknown>(),
});
