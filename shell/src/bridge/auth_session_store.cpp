/*
 * Reads, writes and removes sign-in session items in the secret store on the blocking pool, and
 * merges concurrent reads of one item. read maps the key to an account, then finds or creates a
 * SharedRead in the pending map keyed by (service, account); only the creator starts the lookup.
 * start_lookup arms a deadline on the timer and posts the store lookup, wrapped in a Completion.
 * The Completion removes the map entry and publishes one outcome to every joined reader,
 * substituting the timeout once the deadline has passed. Writes and removes leave the pending map
 * alone and settle through change.
 */
#include "bridge/auth_session_store.h"

#include <exception>
#include <functional>
#include <optional>

#include "bridge/auth_session_errors.h"
#include "bridge/platform_config.h"
#include "bridge/utf8.h"

namespace lumaro::auth_session {
namespace {

using Clock = AuthSessionReads::Clock;
using Item = AuthSessionReads::Item;
using platform::SecretLookup;

// A missing item resolves with null rather than failing, found bytes must be valid UTF-8 or the
// read fails with kInvalidSession, and a failed lookup passes on the store's own error text.
fw::Outcome decode(const SecretLookup& found) {
  switch (found.status) {
    case SecretLookup::Status::Found:
      if (!valid_utf8(found.bytes)) return fw::Outcome::failure(kInvalidSession);
      return fw::Outcome::success(found.bytes);
    case SecretLookup::Status::Missing:
      return fw::Outcome::success(nullptr);
    case SecretLookup::Status::Failed:
      // Failed leaves the switch to return the store's error text; so does any status the cases do
      // not name.
      break;
  }
  return fw::Outcome::failure(found.error);
}

// Ends one lookup exactly once: a result that comes after the deadline is
// replaced by the timeout, the entry is forgotten so that the next read
// starts afresh, and every waiting reader gets the outcome. A lookup dropped
// before it ran ends as a failed read.
class Completion {
 public:
  Completion(AuthSessionReads& reads, Item item, std::shared_ptr<SharedRead> read)
      : reads_(reads), item_(std::move(item)), read_(std::move(read)) {}
  Completion(const Completion&) = delete;
  Completion& operator=(const Completion&) = delete;
  // If the posted task is destroyed without running, this still ends the read so that no reader
  // waits forever; after finish has run, it does nothing.
  ~Completion() { finish(fw::Outcome::failure(kReadFailed)); }

  void finish(fw::Outcome outcome) {
    if (finished_) return;
    finished_ = true;
    // Judged when the lookup ends, so a result arriving just after the deadline still reports
    // kTimedOut, as late joiners were told.
    if (Clock::now() >= read_->deadline()) outcome = fw::Outcome::failure(kTimedOut);
    reads_.pending.with([this](auto& pending) {
      auto it = pending.find(item_);
      // Comparing the pointer keeps a different SharedRead stored under the same item from being
      // erased.
      if (it != pending.end() && it->second == read_) pending.erase(it);
    });
    // Publishing follows the erase, so a read arriving now starts a new lookup instead of joining
    // a finished one.
    read_->publish(std::move(outcome));
  }

 private:
  AuthSessionReads& reads_;
  const Item item_;
  const std::shared_ptr<SharedRead> read_;
  bool finished_ = false;
};

void start_lookup(AuthSessionReads& reads, fw::WorkerPool& blocking, const Item& item,
                  const std::shared_ptr<SharedRead>& read) {
  // The timer holds only a weak pointer, so it does not keep the read alive; if the read is gone
  // by the deadline, the task does nothing.
  reads.deadlines.at(read->deadline(), [weak = std::weak_ptr<SharedRead>(read)] {
    if (auto alive = weak.lock()) alive->expire();
  });
  // Shared so that the posted task can be copied; if the task is dropped unrun, the destructor
  // ends the read.
  auto completion = std::make_shared<Completion>(reads, item, read);
  blocking.post([store = reads.store, item, completion] {
    // Starts as a failure so that an exception from lookup or decode leaves kReadFailed as the
    // outcome.
    fw::Outcome outcome = fw::Outcome::failure(kReadFailed);
    try {
      outcome = decode(store->lookup(item.first, item.second));
    } catch (...) {
      // The lookup itself failed: the readers learn that the read failed.
    }
    completion->finish(std::move(outcome));
  });
}

// Runs one secret-store change on the blocking pool and settles with null or
// the store's message.
void change(fw::WorkerPool& blocking, fw::Responder responder, std::function<std::optional<std::string>()> work) {
  blocking.post([responder = std::move(responder), work = std::move(work)] {
    try {
      if (auto error = work())
        responder.reject(*error);
      else
        responder.resolve();
    } catch (const std::exception& failure) {
      responder.reject(failure.what());
    }
  });
}

}  // namespace

void read(AuthSessionReads& reads, fw::WorkerPool& blocking, const std::string& service, const std::string& key,
          fw::Responder responder) {
  auto account = session_account(key);
  // A key without an account is rejected before any shared state is touched.
  if (!account) return responder.reject(account.error());
  Item item{service, account.value()};
  std::shared_ptr<SharedRead> read;
  bool fresh = false;
  bool usable = reads.pending.with([&](auto& pending) {
    // operator[] inserts an empty pointer for a new item, so the check below finds either a read
    // to share or a slot to fill.
    auto& slot = pending[item];
    if (!slot) {
      slot = std::make_shared<SharedRead>(Clock::now() + reads.timeout);
      fresh = true;
    }
    read = slot;
  });
  // read is set only inside the guarded call, so this returns before using it.
  if (!usable) return responder.reject(kUnavailable);
  // Only the caller that created the entry starts the lookup, and it does so after the guard is
  // released; later readers of the item join it.
  if (fresh) start_lookup(reads, blocking, item, read);
  // A joiner that arrives past the deadline, while the timed-out lookup is still pending, is
  // refused at once. Example: with a 30 s timeout, a read created at t and a second read at t+31 s
  // before completion gets kTimedOut.
  if (Clock::now() >= read->deadline()) return responder.reject(kTimedOut);
  read->join(std::move(responder));
}

void write(AuthSessionReads& reads, fw::WorkerPool& blocking, const std::string& service, const std::string& key,
           const std::string& value, fw::Responder responder) {
  auto account = session_account(key);
  if (!account) return responder.reject(account.error());
  // service, account and value are copied because the task runs after this call returns.
  change(blocking, std::move(responder), [store = reads.store, service, account = account.value(), value] {
    return store->store(service, account, value);
  });
}

void remove(AuthSessionReads& reads, fw::WorkerPool& blocking, const std::string& service, const std::string& key,
            fw::Responder responder) {
  auto account = session_account(key);
  if (!account) return responder.reject(account.error());
  // Neither write nor remove touches the pending map, so a read already in flight still publishes
  // whatever its lookup found.
  change(blocking, std::move(responder),
         [store = reads.store, service, account = account.value()] { return store->remove(service, account); });
}

}  // namespace lumaro::auth_session
