/** Test support: a stored memory, changed as a test needs. */
import type { Memory } from "@lumaro/client";

export const aMemory = (change: Partial<Memory> = {}): Memory => ({
  id: "mem-1",
  kind: "topic",
  title: "Running",
  summary: "Trains for a 10k",
  details: "",
  project_id: null,
  version: 1,
  origin: "agent",
  user_edited: false,
  sources: [],
  created_at: "2025-07-01T00:00:00.000Z",
  updated_at: "2025-07-01T00:00:00.000Z",
  ...change,
});
