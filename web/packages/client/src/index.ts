export * from "./wire/validation";
export * from "./wire/schemas";
export * from "./wire/events";
export * from "./wire/customerConfig";
export * from "./wire/platformCard";
export * from "./errors";
export * from "./messages";
export {
  MAX_UPLOAD_BYTES,
  multipartBoundary,
  multipartFile,
  type MultipartBody,
  type UploadFile,
} from "./requestParts";
export * from "./platformClient";
export * from "./applicationApi";
export * from "./publicConfiguration";
export * from "./outbox";
export * from "./sse";
export { ApplicationApiProvider, useApplicationApi } from "./ApplicationApiProvider";
export * from "./app-bridge";
export { toolDocument, toolPreviewDocument, type ToolBridge } from "./tool-document/build";
export { CONTAINER_POLICY, PREVIEW_POLICY, TOOL_POLICY } from "./tool-document/policies";
