// The read deadline and the sharing of reads, against a secret store whose
// lookups hang until the test lets them go (a real Secret Service cannot be
// made to hang on demand). Everything else runs against a real keyring in
// tests/keyring.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <stdexcept>

#include "bridge/auth_session_reads.h"
#include "bridge/auth_session_store.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using lumaro::platform::SecretLookup;

// Service and key passed to every read; HangingStore ignores both.
constexpr const char* kService = "app.lumaro.desktop";
constexpr const char* kKey = "orvanel.auth.session-687474703a2f2f3132372e302e302e31";
// Error every timed-out reader receives.
constexpr const char* kTimedOut = "Opening the saved session timed out.";

// Lookups wait until released, then answer with `answer`.
class HangingStore : public lumaro::platform::SecretStore {
 public:
  // Counts the lookup and notifies before blocking, so wait_for_lookups sees it while it hangs.
  // released_ never resets, so after release() every lookup returns at once.
  SecretLookup lookup(const std::string&, const std::string&) override {
    std::unique_lock lock(mutex_);
    ++lookups_;
    changed_.notify_all();
    changed_.wait(lock, [this] { return released_; });
    if (throws) throw std::runtime_error("the lookup broke");
    return answer;
  }
  std::optional<std::string> store(const std::string&, const std::string&, const std::string&) override {
    return std::nullopt;
  }
  std::optional<std::string> remove(const std::string&, const std::string&) override { return std::nullopt; }

  // Frees every lookup that is waiting now and every one that comes later.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }
  int lookups() {
    std::lock_guard lock(mutex_);
    return lookups_;
  }
  // Blocks until at least `count` lookups have started, hung or not.
  void wait_for_lookups(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return lookups_ >= count; });
  }

  // What each released lookup returns, unless throws is set.
  SecretLookup answer = SecretLookup::found("the session");
  bool throws = false;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int lookups_ = 0;
  bool released_ = false;
};

// The outcome with the time the responder fired, for measuring how long a reader waited.
struct Settled {
  fw::Outcome outcome;
  Clock::time_point at;
};

class DeadlineTest : public ::testing::Test {
 protected:
  // Re-emplacing replaces any earlier table. The timeout defaults to the production
  // AuthSessionReads::kTimeout.
  lumaro::AuthSessionReads& make(Clock::duration timeout = lumaro::AuthSessionReads::kTimeout) {
    return reads_.emplace(store, timeout);
  }

  // Turns the responder callback into a future stamped with the moment it settled.
  std::future<Settled> read(lumaro::AuthSessionReads& reads) {
    auto promise = std::make_shared<std::promise<Settled>>();
    auto future = promise->get_future();
    lumaro::auth_session::read(reads, blocking, kService, kKey, fw::Responder([promise](fw::Outcome outcome) {
                                 promise->set_value({std::move(outcome), Clock::now()});
                               }));
    return future;
  }

  static std::string error_of(std::future<Settled>& future) {
    Settled settled = future.get();
    EXPECT_FALSE(settled.outcome.ok);
    return settled.outcome.error;
  }

  std::shared_ptr<HangingStore> store = std::make_shared<HangingStore>();
  std::optional<lumaro::AuthSessionReads> reads_;
  fw::WorkerPool blocking{4};  // last: its lookups end before the reads go
};

// The second read is issued while the first lookup hangs, so both settle from one lookup.
TEST_F(DeadlineTest, ReadsOfOneItemIssuedTogetherShareOneLookup) {
  auto& reads = make();
  auto first = read(reads);
  store->wait_for_lookups(1);
  auto second = read(reads);
  store->release();
  EXPECT_EQ(first.get().outcome.value, "the session");
  EXPECT_EQ(second.get().outcome.value, "the session");
  EXPECT_EQ(store->lookups(), 1);
}

// With a 300 ms deadline the first read fails while the lookup hangs, and a read issued after the
// deadline fails within 100 ms without a new lookup. After release, reads keep timing out until
// the old entry goes; the first success needs exactly one more lookup.
TEST_F(DeadlineTest, AHangingLookupFailsItsReadersAtTheDeadlineAndIsDiscardedWhenItReturns) {
  auto& reads = make(300ms);
  auto first = read(reads);
  EXPECT_EQ(error_of(first), kTimedOut);  // while the lookup still hangs

  auto late = read(reads);  // joins the hanging lookup after its deadline
  ASSERT_EQ(late.wait_for(100ms), std::future_status::ready) << "a reader after the deadline fails at once";
  EXPECT_EQ(error_of(late), kTimedOut);
  EXPECT_EQ(store->lookups(), 1);

  store->release();  // the hanging call returns; its result reaches nobody
  Settled fresh;
  do {
    auto next = read(reads);
    fresh = next.get();
  } while (!fresh.outcome.ok);  // reads join the old lookup until its entry is gone
  EXPECT_EQ(fresh.outcome.value, "the session");
  EXPECT_EQ(store->lookups(), 2);
}

// The joiner arrives about 1000 ms into a 1500 ms deadline, so it should fail after about 500 ms.
// Anything up to 1300 ms passes, but a full 1500 ms would not.
TEST_F(DeadlineTest, AReaderThatJoinsLateWaitsOnlyForWhatIsLeftOfTheSharedDeadline) {
  const auto timeout = 1500ms;
  auto& reads = make(timeout);
  auto first = read(reads);
  store->wait_for_lookups(1);
  std::this_thread::sleep_for(1000ms);
  auto joined_at = Clock::now();
  auto joiner = read(reads);
  Settled settled = joiner.get();
  EXPECT_EQ(settled.outcome.error, kTimedOut);
  EXPECT_LT(settled.at - joined_at, timeout - 200ms) << "the joiner got a deadline of its own";
  EXPECT_EQ(error_of(first), kTimedOut);
  store->release();
}

// A missing secret is a successful read with a null value.
TEST_F(DeadlineTest, ALookupThatArrivesBeforeTheDeadlineIsDelivered) {
  auto& reads = make(10s);
  store->answer = SecretLookup::missing();
  auto first = read(reads);
  store->release();
  Settled settled = first.get();
  EXPECT_TRUE(settled.outcome.ok);
  EXPECT_TRUE(settled.outcome.value.is_null());
}

// Releasing first makes each lookup answer at once. Invalid UTF-8 becomes "Invalid saved session",
// a store failure passes its message through, and a thrown exception becomes the generic read
// failure.
TEST_F(DeadlineTest, TheStoresOwnFailuresReachTheReaders) {
  auto& reads = make();
  store->release();
  store->answer = SecretLookup::found("\xC3\x28");
  auto garbled = read(reads);
  EXPECT_EQ(error_of(garbled), "Invalid saved session");
  store->answer = SecretLookup::failed("The secret service said no");
  auto refused = read(reads);
  EXPECT_EQ(error_of(refused), "The secret service said no");
  store->throws = true;
  auto broken = read(reads);
  EXPECT_EQ(error_of(broken), "Secure session storage read failed.");
}

// With the pending table unusable the read fails before any lookup starts.
TEST_F(DeadlineTest, AnUnusableReadTableRefusesReads) {
  auto& reads = make();
  EXPECT_THROW(reads.pending.with([](auto&) { throw std::runtime_error("holder failed"); }), std::runtime_error);
  auto refused = read(reads);
  EXPECT_EQ(error_of(refused), "Secure session storage is unavailable.");
  EXPECT_EQ(store->lookups(), 0);
}

}  // namespace
