// The sign-in session kept in the system's secret store: one item per storage
// key, read, written and removed on the blocking pool. Every operation settles
// through the responder, with null, the stored text or an error text.
#pragma once

#include <string>

#include "bridge/auth_session_reads.h"
#include "framework/invocation.h"
#include "framework/worker_pool.h"

namespace lumaro::auth_session {

// Resolves with the stored text, or null when there is no item.
void read(AuthSessionReads& reads, fw::WorkerPool& blocking, const std::string& service, const std::string& key,
          fw::Responder responder);
// Adds the item or replaces its data; resolves with null.
void write(AuthSessionReads& reads, fw::WorkerPool& blocking, const std::string& service, const std::string& key,
           const std::string& value, fw::Responder responder);
// Deletes the item (a missing one counts as deleted); resolves with null.
void remove(AuthSessionReads& reads, fw::WorkerPool& blocking, const std::string& service, const std::string& key,
            fw::Responder responder);

}  // namespace lumaro::auth_session
