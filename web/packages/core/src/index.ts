export * from "./agent-draft";
export { errorText } from "./error-text";
export * from "./permission-rules";
export * from "./app-permissions";
export * from "./check-ins";
