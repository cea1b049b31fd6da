/** The union of live platform events carried by the agent's event stream. */
import { attachment, checkRequestAssignment, permissionAction, runSource, streamRequestStatus } from "./schemas";
import {
  WireError,
  array,
  boolean,
  enumeration,
  identifier,
  json,
  memberPath,
  nullable,
  object,
  optional,
  refine,
  text,
  timestamp,
  ROOT_PATH,
  isPlainObject,
  type Infer,
  type Schema,
} from "./validation";

const runFields = { chat_id: identifier, run_id: identifier };

const requestState = refine(
  object({
    request_id: identifier,
    chat_id: identifier,
    run_id: nullable(identifier),
    input_entry_id: nullable(identifier),
    source: runSource,
    label: nullable(text),
    error: text,
    status: streamRequestStatus,
  }),
  (request, path) => checkRequestAssignment(request, path),
);

const approvalHead = {
  delivery_chat_id: nullable(identifier),
  id: identifier,
  chat_id: identifier,
  tool_call_id: identifier,
  tool_name: text,
};

const pendingApproval = object({
  ...approvalHead,
  status: enumeration("pending"),
  arguments: json,
  action: permissionAction,
  expires_at: timestamp,
});
const settledApproval = object({ ...approvalHead, status: enumeration("approved", "denied", "expired") });

const eventSchemas = {
  request_state: requestState,
  run_start: object({
    ...runFields,
    source: runSource,
    label: nullable(text),
    task: optional(nullable(text)),
    helper_id: optional(nullable(text)),
  }),
  text_delta: object({ ...runFields, segment_id: identifier, delta: text }),
  response_end: object({ ...runFields, segment_id: identifier, entry_id: identifier }),
  run_persisted: object({
    ...runFields,
    entry_ids: array(identifier),
    source: runSource,
    label: nullable(text),
    error: text,
  }),
  tool_start: object({ ...runFields, tool_call_id: identifier, name: text, arguments: json }),
  tool_end: object({
    ...runFields,
    tool_call_id: identifier,
    is_error: boolean,
    preview: optional(nullable(text)),
    attachments: array(attachment),
    error_code: optional(nullable(text)),
    app: optional(nullable(text)),
  }),
  run_status: object({ ...runFields, text: identifier }),
  run_end: object({ ...runFields, error: text, output: optional(nullable(text)) }),
  post: object({
    chat_id: identifier,
    run_id: nullable(identifier),
    id: identifier,
    source: runSource,
    label: nullable(text),
    text,
    attachments: array(attachment),
  }),
  approval: ((value: unknown, path = ROOT_PATH) =>
    (value as Record<string, unknown>).status === "pending"
      ? pendingApproval(value, path)
      : settledApproval(value, path)) as Schema<Infer<typeof pendingApproval> | Infer<typeof settledApproval>>,
  memory_edit: object({
    edit_id: identifier,
    activity: nullable(text),
    finished: boolean,
    changed: boolean,
    summary: nullable(text),
  }),
};

type EventSchemas = typeof eventSchemas;
export type PlatformEventType = keyof EventSchemas;

type Distribute<K extends PlatformEventType, V> = V extends unknown ? { readonly type: K } & V : never;
export type PlatformEventOf<K extends PlatformEventType> = Distribute<K, Infer<EventSchemas[K]>>;
export type PlatformEvent = { [K in PlatformEventType]: PlatformEventOf<K> }[PlatformEventType];

export const PLATFORM_EVENT_TYPES = Object.keys(eventSchemas) as PlatformEventType[];

/**
 * Validates one stream event. A named server-sent event (other than
 * "message") must carry the same name in its JSON "type".
 */
export function parsePlatformEvent(value: unknown, eventName?: string): PlatformEvent {
  const head = object({ type: identifier })(value, ROOT_PATH);
  const typePath = memberPath(ROOT_PATH, "type");
  if (eventName !== undefined && eventName !== "" && eventName !== "message" && eventName !== head.type) {
    throw new WireError(typePath, `event ${eventName}`);
  }
  if (!Object.prototype.hasOwnProperty.call(eventSchemas, head.type)) {
    throw new WireError(typePath, "platform event type");
  }
  const type = head.type as PlatformEventType;
  const body = eventSchemas[type](value, ROOT_PATH) as object;
  if (!isPlainObject(body)) throw new WireError(ROOT_PATH, "object");
  return { type, ...body } as PlatformEvent;
}
