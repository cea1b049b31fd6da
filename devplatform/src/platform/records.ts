/** Table rows of the platform and their wire forms. */

export interface ChatRow {
  chat_id: string;
  session_id: string;
  user_id: string;
  kind: 'home' | 'side';
  title: string | null;
  created_at: string;
  updated_at: string;
  archived_at: string | null;
}

export interface EntryRow {
  seq: number;
  id: string;
  entry_id: string | null;
  user_id: string;
  chat_id: string;
  session_id: string;
  run_id: string | null;
  request_id: string | null;
  role: string;
  content: string;
  tool_calls: string | null;
  tool_call_id: string | null;
  is_error: number | null;
  name: string | null;
  custom_type: string | null;
  source: string | null;
  label: string | null;
  attachments: string | null;
  error_code: string | null;
  app: string | null;
  created_at: string;
}

export interface RequestRow {
  request_id: string;
  user_id: string;
  chat_id: string;
  client_id: string | null;
  text: string;
  attachment_ids: string;
  status: 'queued' | 'assigned' | 'unanswered';
  run_id: string | null;
  input_entry_id: string | null;
  source: string;
  label: string | null;
  error: string;
  created_at: string;
}

export interface RunRow {
  run_id: string;
  user_id: string;
  chat_id: string;
  request_id: string | null;
  source: string;
  label: string | null;
  task: string | null;
  helper_id: string | null;
  status: 'running' | 'done' | 'failed' | 'stopped';
  error: string | null;
  output: string | null;
  started_at: string;
  ended_at: string | null;
  response_entry_ids: string | null;
}

export interface StepRow {
  run_id: string;
  tool_call_id: string;
  name: string;
  arguments: string;
  is_error: number | null;
  preview: string | null;
  started_at: string;
  ended_at: string | null;
}

export interface AttachmentRow {
  id: string;
  user_id: string;
  chat_id: string;
  filename: string;
  media_type: string;
  size: number;
  title: string | null;
  origin: 'user' | 'agent';
  data: Buffer;
  created_at: string;
}

export interface ApprovalRow {
  id: string;
  user_id: string;
  chat_id: string;
  delivery_chat_id: string | null;
  run_id: string;
  tool_call_id: string;
  tool_name: string;
  arguments_json: string;
  action: string;
  status: 'pending' | 'approved' | 'denied' | 'expired';
  remember: number;
  expires_at: string;
  created_at: string;
  resolved_at: string | null;
}

export interface AttachmentWire {
  id: string;
  filename: string;
  media_type: string;
  size: number;
  title: string | null;
}

export function attachmentWire(
  row: Pick<AttachmentRow, 'id' | 'filename' | 'media_type' | 'size' | 'title'>,
): AttachmentWire {
  return { id: row.id, filename: row.filename, media_type: row.media_type, size: row.size, title: row.title };
}

export function chatWire(row: ChatRow) {
  return {
    id: row.session_id,
    chat_id: row.chat_id,
    title: row.title,
    created_at: row.created_at,
    updated_at: row.updated_at,
  };
}

export function sideChatWire(row: ChatRow) {
  return { ...chatWire(row), archived_at: row.archived_at };
}

export function homeWire(row: ChatRow) {
  return { id: row.session_id, chat_id: row.chat_id, created_at: row.created_at, updated_at: row.updated_at };
}

export function historyWire(row: EntryRow) {
  return {
    id: row.id,
    entry_id: row.entry_id,
    run_id: row.run_id,
    request_id: row.request_id,
    session_id: row.session_id,
    role: row.role,
    content: row.content,
    tool_calls: row.tool_calls === null ? null : JSON.parse(row.tool_calls),
    tool_call_id: row.tool_call_id,
    is_error: row.is_error === null ? null : row.is_error === 1,
    name: row.name,
    custom_type: row.custom_type,
    source: row.source,
    label: row.label,
    attachments: row.attachments === null ? null : JSON.parse(row.attachments),
    error_code: row.error_code,
    app: row.app,
    created_at: row.created_at,
  };
}

export function requestWire(row: RequestRow) {
  return {
    request_id: row.request_id,
    chat_id: row.chat_id,
    run_id: row.run_id,
    input_entry_id: row.input_entry_id,
    source: row.source,
    label: row.label,
    error: row.error === '' ? null : row.error,
    status: row.status,
    reason: null,
  };
}

export function unknownRequestWire(chatId: string, requestId: string) {
  return {
    request_id: requestId,
    chat_id: chatId,
    run_id: null,
    input_entry_id: null,
    source: null,
    label: null,
    error: null,
    status: 'unknown',
    reason: 'unknown_or_expired',
  };
}

export function approvalWire(row: ApprovalRow) {
  return {
    delivery_chat_id: row.delivery_chat_id,
    id: row.id,
    tool_name: row.tool_name,
    arguments_json: row.arguments_json,
    chat_id: row.chat_id,
    tool_call_id: row.tool_call_id,
    status: row.status,
    action: JSON.parse(row.action),
    expires_at: row.expires_at,
    created_at: row.created_at,
    resolved_at: row.resolved_at,
  };
}

export function activityRunWire(row: RunRow, stepCount: number) {
  return {
    task: row.task,
    helper_id: row.helper_id,
    output: row.output,
    run_id: row.run_id,
    chat_id: row.chat_id,
    source: row.source,
    label: row.label,
    status: row.status,
    error: row.error,
    started_at: row.started_at,
    ended_at: row.ended_at,
    step_count: stepCount,
    response_entry_ids: row.response_entry_ids === null ? null : JSON.parse(row.response_entry_ids),
  };
}

export function stepWire(row: StepRow) {
  return {
    tool_call_id: row.tool_call_id,
    name: row.name,
    arguments: JSON.parse(row.arguments),
    is_error: row.is_error === null ? null : row.is_error === 1,
    preview: row.preview,
    started_at: row.started_at,
    ended_at: row.ended_at,
  };
}
