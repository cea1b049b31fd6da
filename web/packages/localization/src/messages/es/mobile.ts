import type en from "../en/mobile";

export default {} as const satisfies Record<keyof typeof en, string>;
