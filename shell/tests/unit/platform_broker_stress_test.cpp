// Many requests at once: 50 event streams running while 1,000 cancellations
// arrive (half of them for requests in flight, half for identifiers never
// started). Run under AddressSanitizer by bench/broker-asan.sh.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "broker_harness.h"
#include "loopback_http_server.h"

namespace {

using broker_test::Broker;
using testing_http::Connection;
using testing_http::LoopbackServer;
using testing_http::Request;
using namespace std::chrono_literals;

// Every stream must deliver all kEvents events while the cancellations run alongside.
constexpr int kStreams = 50;
constexpr int kEvents = 40;
constexpr int kCancelledRequests = 500;
constexpr int kUnknownCancellations = 500;

// One server-sent event ended by a blank line. For example, event(3) is "data: event 3\n\n", which
// is 14 bytes.
std::string event(int i) { return "data: event " + std::to_string(i) + "\n\n"; }

TEST(PlatformBrokerStressTest, FiftyStreamsSurviveAThousandCancellations) {
  LoopbackServer server([](const Request& r, Connection& c) {
    c.write(testing_http::head(
        200, {{"Content-Type", "text/event-stream"}, {"Transfer-Encoding", "chunked"}, {"Connection", "close"}}));
    // Every target gets the streaming head, but anything other than /v1/stream (the doomed
    // /v1/slow requests) then stalls until it is cancelled or the server stops.
    if (r.target != "/v1/stream") return c.stall();
    for (int i = 0; i < kEvents; ++i) {
      std::string piece = event(i);
      char size[16];
      // Chunk sizes are hex. event(3) has 14 bytes, so its chunk starts "e\r\n".
      std::snprintf(size, sizeof size, "%zx\r\n", piece.size());
      // A failed write or a pause cut short by stopping ends this connection without the closing
      // zero-length chunk.
      if (!c.write(size + piece + "\r\n") || !c.pause(10ms)) return;
    }
    c.write("0\r\n\r\n");
  });
  Broker broker(server.origin());

  std::vector<std::future<fw::Outcome>> streams;
  // The broker's request call fills in each stream's channel number, which is used later to read
  // that stream's messages.
  std::vector<std::int64_t> stream_channels(kStreams);
  for (int i = 0; i < kStreams; ++i) {
    streams.push_back(broker.request(broker.record("stream-" + std::to_string(i), "/v1/stream"), stream_channels[i]));
  }
  std::vector<std::future<fw::Outcome>> doomed;
  for (int i = 0; i < kCancelledRequests; ++i) {
    std::int64_t channel = 0;
    const std::string id = "doomed-" + std::to_string(i);
    doomed.push_back(broker.request(broker.record(id, "/v1/slow"), channel));
    if (i % 2 == 0) std::this_thread::sleep_for(1ms);  // let some reach the network first
    ASSERT_TRUE(broker.call("cancel_platform_request", {{"id", id}}).ok);
    // Cancelling an identifier that was never started still succeeds, and the identifier is
    // remembered as an early cancellation.
    ASSERT_TRUE(broker.call("cancel_platform_request", {{"id", "never-" + std::to_string(i)}}).ok);
  }
  // The loop issues one unknown cancellation per doomed request, so the two counts must stay
  // equal.
  static_assert(kUnknownCancellations == kCancelledRequests);

  // Each doomed request must end cancelled, whether its cancellation arrived before it started or
  // while it was on the network.
  for (auto& outcome : doomed) EXPECT_EQ(broker_test::settle(outcome).error, "Request cancelled");
  std::string expected;
  for (int i = 0; i < kEvents; ++i) expected += event(i);
  for (int i = 0; i < kStreams; ++i) {
    auto outcome = broker_test::settle(streams[i]);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    auto messages = broker.messages(stream_channels[i]);
    // Each stream must hold all 40 events in order, with none lost or repeated despite the
    // cancellations around it.
    EXPECT_EQ(broker_test::body_of(messages), expected);
    EXPECT_EQ(messages.back().kind, "end");
  }
  broker.requests().with_registry([](lumaro::RequestRegistry& registry) {
    for (int i = 0; i < kStreams; ++i) EXPECT_FALSE(registry.active("stream-" + std::to_string(i)));
    // Only never-started identifiers stay listed (an early cancellation of a
    // doomed request is consumed when the request arrives), at most 256.
    EXPECT_LE(registry.cancelled().size(), lumaro::RequestRegistry::kEarlyCancellations);
    for (const auto& id : registry.cancelled()) EXPECT_EQ(id.rfind("never-", 0), 0u) << id;
    // With 500 unknown identifiers and a capped list, the newest one must still be present at the
    // end.
    EXPECT_EQ(registry.cancelled().back(), "never-" + std::to_string(kUnknownCancellations - 1));
  });
}

}  // namespace
