// The request broker end to end: the real commands in a real fw::App, real
// libcurl transfers, and a real HTTP server on loopback.
#include "bridge/platform_broker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "broker_harness.h"
#include "loopback_http_server.h"
#include "platform/proxy_resolver.h"

namespace {

using broker_test::Broker;
using broker_test::summary;
using nlohmann::json;
using testing_http::Connection;
using testing_http::LoopbackServer;
using testing_http::Request;
using namespace std::chrono_literals;

// Response headers for handlers that send their body in chunk() pieces and then close.
const std::vector<std::pair<std::string, std::string>> kChunked = {{"Transfer-Encoding", "chunked"},
                                                                   {"Connection", "close"}};

// Frames one chunk of a chunked body. For example, "data: one\n\n" is 11 bytes, giving "b\r\ndata:
// one\n\n\r\n".
std::string chunk(const std::string& piece) {
  char size[16];
  std::snprintf(size, sizeof size, "%zx", piece.size());
  return std::string(size) + "\r\n" + piece + "\r\n";
}

// Waits until `done` holds (at most 10 s).
template <typename F>
bool eventually(F done) {
  // 1000 steps of 10 ms give the 10 s limit. The final call still counts a condition that became
  // true on the last step.
  for (int i = 0; i < 1000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

TEST(PlatformBrokerTest, StreamsEachPieceAsItArrivesThenEnds) {
  // Each piece is written only once the page holds the one before, so a
  // piece that is held back (or two that are joined) shows.
  std::atomic<Broker*> page{nullptr};
  std::int64_t channel = 0;
  // The handler reaches the broker through page, which is set before the request is made, so it is
  // never null while the handler runs.
  LoopbackServer server([&](const Request&, Connection& c) {
    c.write(testing_http::head(200, {{"Content-Type", "text/event-stream"},
                                     {"X-Request-Id", "r1"},
                                     {"Transfer-Encoding", "chunked"},
                                     {"Connection", "close"}}));
    // Starts at 1 for the headers message. Each piece written adds one.
    std::size_t expected = 1;
    for (const char* piece : {"data: one\n\n", "data: two\n\n", "data: three\n\n"}) {
      c.write(chunk(piece));
      ++expected;
      if (!eventually([&] { return page.load()->messages(channel).size() == expected; })) return;
    }
    c.write("0\r\n\r\n");
  });
  Broker broker(server.origin());
  page = &broker;
  auto outcome = broker.request(broker.record("stream-1", "/v1/events?after=5", "GET",
                                              {{"Authorization", "Bearer secret"}, {"accept", "text/event-stream"}}),
                                channel);
  auto settled = broker_test::settle(outcome);
  ASSERT_TRUE(settled.ok) << settled.error;
  // The command itself answers null, and the whole response travels on the channel.
  EXPECT_EQ(settled.value, nullptr);

  auto messages = broker.messages(channel);
  EXPECT_EQ(summary(messages), (std::vector<std::string>{"headers 200", "chunk data: one\n\n", "chunk data: two\n\n",
                                                         "chunk data: three\n\n", "end"}));
  // The header names are delivered lower-cased, in the order the server sent them.
  EXPECT_EQ(messages.front().value["headers"], (json{{"content-type", "text/event-stream"},
                                                     {"x-request-id", "r1"},
                                                     {"transfer-encoding", "chunked"},
                                                     {"connection", "close"}}));

  auto received = server.received();
  ASSERT_EQ(received.size(), 1u);
  const Request& sent = received[0];
  EXPECT_EQ(sent.method, "GET");
  EXPECT_EQ(sent.target, "/v1/events?after=5");
  EXPECT_EQ(*sent.header("authorization"), "Bearer secret");
  EXPECT_EQ(*sent.header("accept"), "text/event-stream");
  // The broker sends only the caller's headers: no user agent, cookies, encoding negotiation,
  // Expect, or body headers on a body-less GET.
  for (const char* absent : {"user-agent", "cookie", "accept-encoding", "expect", "content-type", "content-length"}) {
    EXPECT_EQ(sent.header(absent), nullptr) << absent;
  }
  // A finished request no longer counts as active, so its identifier can be used again.
  broker.requests().with_registry([](lumaro::RequestRegistry& r) { EXPECT_FALSE(r.active("stream-1")); });
}

TEST(PlatformBrokerTest, RefusesBadRequestsBeforeAnyTraffic) {
  LoopbackServer server(LoopbackServer::respond(200, {}, "unexpected"));
  Broker broker(server.origin());
  const std::string origin = server.origin();
  // Replaces one member of an otherwise valid record, so each case carries exactly one fault.
  auto with = [&](const char* member, json value) {
    json record = broker.record("bad", "/v1/x");
    record[member] = std::move(value);
    return record;
  };
  struct Case {
    json record;
    std::string error;
    std::optional<std::string> body = std::nullopt;
  };
  const std::vector<Case> cases = {
      {with("id", ""), "Invalid request identifier"},
      {with("id", std::string(129, 'i')), "Invalid request identifier"},
      {with("url", "not a url"), "Invalid request address"},
      {with("url", origin + "/v1/x#part"), "Invalid request address"},
      {with("url", "http://user@127.0.0.1/v1/x"), "Invalid request address"},
      {with("url", origin + "/v2/x"), "Request does not belong to the configured platform or authentication service"},
      {with("url", origin + "/v1"), "Request does not belong to the configured platform or authentication service"},
      {with("url", origin + "/auth/v1/token"),
       "Request does not belong to the configured platform or authentication service"},
      {with("method", "get"), "Unsupported HTTP method"},
      {with("method", "HEAD"), "Unsupported HTTP method"},
      {with("method", "OPTIONS"), "Unsupported HTTP method"},
      {with("method", "GE T"), "Invalid HTTP method"},
      {with("method", ""), "Invalid HTTP method"},
      {with("headers", {{"cookie", "a=1"}}), "Unsupported HTTP header"},
      {with("headers", {{"User-Agent", "x"}}), "Unsupported HTTP header"},
      {with("headers", {{"accept", "*/*"}, {"bad name", "x"}}), "Invalid HTTP header"},
      {broker.record("bad", "/v1/x", "POST"), "Request is too large", std::string(lumaro::kMaxRequestBody + 1, 'x')},
  };
  for (const auto& c : cases) {
    std::int64_t channel = 0;
    auto outcome = broker.request(c.record, channel, c.body);
    auto settled = broker_test::settle(outcome);
    EXPECT_FALSE(settled.ok) << c.record.dump().substr(0, 200);
    EXPECT_EQ(settled.error, c.error) << c.record.dump().substr(0, 200);
    // A refused request puts nothing on its channel.
    EXPECT_TRUE(broker.messages(channel).empty());
  }
  // No case may open even one connection.
  EXPECT_EQ(server.connections(), 0u);
  broker.requests().with_registry([](lumaro::RequestRegistry& r) {
    EXPECT_FALSE(r.active("bad"));
    // Refusals neither register the identifier nor leave a cancellation entry.
    EXPECT_TRUE(r.cancelled().empty());
  });
}

TEST(PlatformBrokerTest, ArgumentErrorsNameTheKeyAndTheCommand) {
  // Port 9 is never reached, because every case fails while its arguments are read.
  Broker broker("http://127.0.0.1:9");
  json record = broker.record("a", "/v1/x");
  json no_url = record;
  no_url.erase("url");
  json old_body = record;
  // A body member inside the record is refused, since bodies travel only as the call's raw body.
  old_body["body"] = json{123, 125};
  const std::vector<std::pair<json, std::string>> cases = {
      {json{{"channel", {{"__channel", 1}}}}, "`request` for command `platform_request`"},
      {json{{"request", no_url}, {"channel", {{"__channel", 1}}}}, "`request` for command `platform_request`"},
      {json{{"request", old_body}, {"channel", {{"__channel", 1}}}}, "`request` for command `platform_request`"},
      {json{{"request", record}}, "`channel` for command `platform_request`"},
      {json{{"request", record}, {"channel", "not a channel"}}, "`channel` for command `platform_request`"},
  };
  for (const auto& [args, names] : cases) {
    auto outcome = broker.call("platform_request", args);
    EXPECT_FALSE(outcome.ok);
    EXPECT_NE(outcome.error.find(names), std::string::npos) << outcome.error;
  }
  auto cancel = broker.call("cancel_platform_request", json::object());
  EXPECT_NE(cancel.error.find("`id` for command `cancel_platform_request`"), std::string::npos) << cancel.error;
}

// The body travels as the call's raw body. Bodies up to the largest upload
// with its multipart envelope are sent whole; a body above it is refused in
// RefusesBadRequestsBeforeAnyTraffic.
TEST(PlatformBrokerTest, SendsRawBodiesUpToTheLargestUploadWithEveryMethod) {
  // The server answers with the method, the received body size, and its Content-Length and
  // Content-Type, so one chunk shows how each body was framed.
  LoopbackServer server([](const Request& r, Connection& c) {
    std::string summary = r.method + " " + std::to_string(r.body.size()) + " " +
                          (r.header("content-length") ? *r.header("content-length") : "-") + " " +
                          (r.header("content-type") ? *r.header("content-type") : "-");
    c.write(testing_http::head(201, {{"Content-Length", std::to_string(summary.size())}, {"Connection", "close"}}) +
            summary);
  });
  Broker broker(server.origin());
  // Every byte value, in an order that a dropped, repeated or swapped piece changes.
  std::string upload(9 * 1024 * 1024, '\0');
  // For example, byte 1 is 7, and byte 65536 is (458752 + 1) % 256 = 1, so every 64 KiB block is
  // shifted by one.
  for (std::size_t i = 0; i < upload.size(); ++i) upload[i] = static_cast<char>((i * 7 + i / 65536) % 256);
  const std::string limit = std::to_string(lumaro::kMaxRequestBody);
  struct Case {
    std::string method;
    std::optional<std::string> body;
    json headers;
    std::string seen;
  };
  const std::vector<Case> cases = {
      {"POST",
       upload,
       {{"content-type", "multipart/form-data; boundary=b"}},
       "POST 9437184 9437184 multipart/form-data; boundary=b"},
      {"POST", std::string(lumaro::kMaxRequestBody, 'x'), json::object(), "POST " + limit + " " + limit + " -"},
      {"PUT", "{\"a\"}", {{"Content-Type", "application/json"}}, "PUT 5 5 application/json"},
      {"PATCH", "", json::object(), "PATCH 0 0 -"},
      {"POST", std::nullopt, json::object(), "POST 0 0 -"},
      {"DELETE", std::nullopt, json::object(), "DELETE 0 - -"},
      {"DELETE", std::string(1, '\0'), json::object(), "DELETE 1 1 -"},
      {"GET", std::nullopt, json::object(), "GET 0 - -"},
  };
  for (const auto& c : cases) {
    std::int64_t channel = 0;
    auto outcome = broker.request(broker.record("body", "/v1/upload", c.method, c.headers), channel, c.body);
    auto settled = broker_test::settle(outcome);
    ASSERT_TRUE(settled.ok) << c.method << ": " << settled.error;
    EXPECT_EQ(summary(broker.messages(channel)), (std::vector<std::string>{"headers 201", "chunk " + c.seen, "end"}));
  }
  auto received = server.received();
  ASSERT_EQ(received.size(), cases.size());
  EXPECT_TRUE(received[0].body == upload) << "the upload arrived changed";
  EXPECT_EQ(received[6].body, std::string(1, '\0'));
  ASSERT_NE(received[0].header("accept"), nullptr);
  EXPECT_EQ(*received[0].header("accept"), "*/*") << "the client's one default";
}

TEST(PlatformBrokerTest, HandsOverStatusesRedirectsAndHeadsAsTheyCame) {
  struct Case {
    int status;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    json expected_headers;
  };
  const std::vector<Case> cases = {
      {302, {{"Location", "/v1/elsewhere"}}, "", json{{"location", "/v1/elsewhere"}}},
      {204, {}, "", json::object()},
      {200, {}, "", json::object()},
      {500,
       {{"Content-Type", "application/problem+json"}},
       "{\"code\":\"x\"}",
       json{{"content-type", "application/problem+json"}}},
      {200,
       {{"Set-Cookie", "a=1"},
        {"Set-Cookie", "b=2"},
        {"Link", "<1>"},
        {"link", "<2>"},
        {"X-Name", "caf\xc3\xa9"},
        {"X-Control", "a\x01z"},
        {"X-Ok", "plain"}},
       "ok",
       json{{"set-cookie", "b=2"}, {"link", "<2>"}, {"x-ok", "plain"}}},
  };
  for (const auto& c : cases) {
    LoopbackServer server(LoopbackServer::respond(c.status, c.headers, c.body));
    Broker broker(server.origin());
    std::int64_t channel = 0;
    auto outcome = broker.request(broker.record("head", "/v1/x"), channel);
    auto settled = broker_test::settle(outcome);
    ASSERT_TRUE(settled.ok) << c.status << ": " << settled.error;
    auto messages = broker.messages(channel);
    std::vector<std::string> expected = {"headers " + std::to_string(c.status)};
    // An empty body produces no chunk message, only the headers and the end.
    if (!c.body.empty()) expected.push_back("chunk " + c.body);
    expected.push_back("end");
    EXPECT_EQ(summary(messages), expected) << c.status;
    json headers = messages.front().value["headers"];
    // respond() always adds these two headers, so they are removed before comparing.
    headers.erase("content-length");
    headers.erase("connection");
    EXPECT_EQ(headers, c.expected_headers) << c.status;
    EXPECT_EQ(server.connections(), 1u) << "a redirect is not followed";
  }
}

TEST(PlatformBrokerTest, AnEarlyCancellationFailsItsRequestWithoutTrafficOnce) {
  LoopbackServer server(LoopbackServer::respond(200, {}, "ok"));
  Broker broker(server.origin());
  // The cancel command answers null even though no such request exists yet.
  auto cancelled = broker.call("cancel_platform_request", {{"id", "early"}});
  ASSERT_TRUE(cancelled.ok);
  EXPECT_EQ(cancelled.value, nullptr);

  std::int64_t channel = 0;
  auto first = broker.request(broker.record("early", "/v1/x"), channel);
  // The remembered cancellation fails the next request with that identifier, without any traffic
  // or channel messages.
  EXPECT_EQ(broker_test::settle(first).error, "Request cancelled");
  EXPECT_TRUE(broker.messages(channel).empty());
  EXPECT_EQ(server.connections(), 0u);

  // The entry was used up by the first request, so a second request with the same identifier goes
  // through.
  auto second = broker.request(broker.record("early", "/v1/x"), channel);
  EXPECT_TRUE(broker_test::settle(second).ok);
  EXPECT_EQ(summary(broker.messages(channel)), (std::vector<std::string>{"headers 200", "chunk ok", "end"}));
}

TEST(PlatformBrokerTest, ALateCancellationEndsTheWaitForTheHeadOrTheNextPiece) {
  LoopbackServer server([](const Request& r, Connection& c) {
    // /v1/head never sends a head, while /v1/body sends the head and one piece. Both then stall,
    // so only the cancellation can end them.
    if (r.target == "/v1/body") {
      c.write(testing_http::head(200, kChunked) + chunk("first"));
    }
    c.stall();
  });
  Broker broker(server.origin());
  for (const std::string path : {"/v1/head", "/v1/body"}) {
    std::int64_t channel = 0;
    auto outcome = broker.request(broker.record("late", path), channel);
    // The cancellation is sent only once the request is on the network: for /v1/body after the
    // head and first piece arrive, for /v1/head once a connection exists.
    ASSERT_TRUE(eventually([&] {
      if (path == "/v1/body") return broker.messages(channel).size() == 2;
      return server.connections() > (path == "/v1/head" ? 0u : 1u);
    }));
    ASSERT_TRUE(broker.call("cancel_platform_request", {{"id", "late"}}).ok);
    EXPECT_EQ(broker_test::settle(outcome).error, "Request cancelled") << path;
    auto messages = summary(broker.messages(channel));
    if (path == "/v1/body") {
      // Messages delivered before the cancellation stay, and no end message follows them.
      EXPECT_EQ(messages, (std::vector<std::string>{"headers 200", "chunk first"}));
    } else {
      EXPECT_TRUE(messages.empty());
    }
    broker.requests().with_registry([](lumaro::RequestRegistry& r) {
      EXPECT_FALSE(r.active("late"));
      // Unlike an early cancellation, a late one matched a running request and leaves no entry
      // behind.
      EXPECT_TRUE(r.cancelled().empty()) << "a late cancellation leaves no entry behind";
    });
  }
}

TEST(PlatformBrokerTest, ASecondRequestWithARunningIdentifierIsRefusedAndTheFirstGoesOn) {
  std::atomic<bool> release{false};
  // The server holds each connection after the first piece until release is set, keeping the first
  // request running.
  LoopbackServer server([&](const Request&, Connection& c) {
    c.write(testing_http::head(200, kChunked) + chunk("a"));
    while (!release) c.pause(5ms);
    c.write(chunk("b") + "0\r\n\r\n");
  });
  Broker broker(server.origin());
  std::int64_t first_channel = 0;
  std::int64_t second_channel = 0;
  auto first = broker.request(broker.record("same", "/v1/x"), first_channel);
  // The first request must be running (headers plus "a") before the duplicate is sent.
  ASSERT_TRUE(eventually([&] { return broker.messages(first_channel).size() == 2; }));
  auto second = broker.request(broker.record("same", "/v1/x"), second_channel);
  EXPECT_EQ(broker_test::settle(second).error, "Request identifier is already active");
  release = true;
  EXPECT_TRUE(broker_test::settle(first).ok);
  EXPECT_EQ(summary(broker.messages(first_channel)),
            (std::vector<std::string>{"headers 200", "chunk a", "chunk b", "end"}));
  // The refused duplicate puts nothing on its own channel and opens no connection.
  EXPECT_TRUE(broker.messages(second_channel).empty());
  EXPECT_EQ(server.connections(), 1u);
}

TEST(PlatformBrokerTest, SilenceLongerThanTheIdleTimeoutFailsButATrickleNeverDoes) {
  LoopbackServer server([](const Request& r, Connection& c) {
    if (r.target == "/v1/silent-head") return c.stall();
    c.write(testing_http::head(200, kChunked));
    if (r.target == "/v1/silent-body") return c.stall();
    for (int i = 0; i < 8; ++i) {  // 8 pieces 200 ms apart: 1.6 s in all, each gap below the timeout
      c.write(chunk(std::to_string(i)));
      c.pause(200ms);
    }
    c.write("0\r\n\r\n");
  });
  // The second value is the idle timeout that the error text below reports as 500 milliseconds.
  Broker broker(server.origin(), {2s, 500ms});
  const std::string timeout = "Operation timed out: no data received for 500 milliseconds";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/v1/silent-head", timeout}, {"/v1/silent-body", timeout}, {"/v1/trickle", ""}};
  for (const auto& [path, error] : cases) {
    std::int64_t channel = 0;
    auto outcome = broker.request(broker.record("idle", path), channel);
    auto settled = broker_test::settle(outcome);
    EXPECT_EQ(settled.error, error) << path;
    if (error.empty()) {
      // All eight pieces arrive in order, because no gap of 200 ms reaches the 500 ms timeout.
      EXPECT_EQ(broker_test::body_of(broker.messages(channel)), "01234567");
    }
  }
}

TEST(PlatformBrokerTest, TransportFailuresCarryTheClientsDescriptionWithoutTheAddress) {
  int closed_port = 0;
  {
    // The server is destroyed at the end of this block, leaving a port that refuses connections.
    LoopbackServer gone(LoopbackServer::respond(200, {}, ""));
    closed_port = gone.port();
  }
  Broker broker("http://127.0.0.1:" + std::to_string(closed_port));
  std::int64_t channel = 0;
  auto outcome = broker.request(broker.record("refused", "/v1/x?token=t"), channel);
  auto settled = broker_test::settle(outcome);
  ASSERT_FALSE(settled.ok);
  // Matching "onnect" accepts both "connect" and "Connect" in the client's description.
  EXPECT_NE(settled.error.find("onnect"), std::string::npos) << settled.error;
  // The error must not contain the request's address, which here includes a token in the query.
  EXPECT_EQ(settled.error.find("/v1/x"), std::string::npos) << settled.error;
  EXPECT_TRUE(broker.messages(channel).empty());

  LoopbackServer truncated([](const Request&, Connection& c) {
    // Content-Length promises 10 bytes but only 3 arrive before the close, so the transfer fails
    // after the head and a partial body are delivered.
    c.write(testing_http::head(200, {{"Content-Length", "10"}, {"Connection", "close"}}) + "abc");
  });
  Broker second(truncated.origin());
  auto cut = second.request(second.record("cut", "/v1/x"), channel);
  auto cut_outcome = broker_test::settle(cut);
  EXPECT_FALSE(cut_outcome.ok);
  EXPECT_FALSE(cut_outcome.error.empty());
  // What arrived before the failure is still delivered, and no end message follows it.
  EXPECT_EQ(summary(second.messages(channel)), (std::vector<std::string>{"headers 200", "chunk abc"}));
}

TEST(PlatformBrokerTest, AHeaderValueThatCannotBeSentFailsTheRequestAfterRegistration) {
  LoopbackServer server(LoopbackServer::respond(200, {}, "ok"));
  Broker broker(server.origin());
  std::int64_t channel = 0;
  auto outcome =
      broker.request(broker.record("value", "/v1/x", "GET", {{"authorization", "Bearer a\r\nX-Injected: 1"}}), channel);
  EXPECT_EQ(broker_test::settle(outcome).error,
            "Failed to send the request: a header value holds a character that HTTP does not allow");
  EXPECT_EQ(server.connections(), 0u);
  // The failed request is registered, but its entry is removed afterwards, so the identifier is
  // free again.
  broker.requests().with_registry([](lumaro::RequestRegistry& r) { EXPECT_FALSE(r.active("value")); });
}

TEST(PlatformBrokerTest, ConfigurationErrorsAreReadAgainForEveryRequest) {
  int reads = 0;
  lumaro::BrokerOptions options;
  // The configuration is produced by this callback on each request, and reads counts the calls.
  options.configuration = [&reads] {
    ++reads;
    return lumaro::read_platform_config(R"({"platformUrl":"http://10.1.1.1","supabaseUrl":"https://a.example",)"
                                        R"("supabasePublishableKey":"k"})");
  };
  lumaro::PlatformRequests requests(std::move(options));
  std::vector<std::string> errors;
  for (int i = 0; i < 2; ++i) {
    // The same request is served twice, and each time the configuration is read again and refused
    // again.
    lumaro::serve_platform_request(requests, {"id", "http://10.1.1.1/v1/x", "GET", {}, std::nullopt}, {},
                                   fw::Responder([&](fw::Outcome outcome) { errors.push_back(outcome.error); }));
  }
  EXPECT_EQ(reads, 2);
  // A plain-HTTP server address that is not loopback is refused on every read, so the error is
  // never cached.
  EXPECT_EQ(errors, (std::vector<std::string>(2, "Server addresses require HTTPS or a loopback development address")));
}

TEST(PlatformBrokerTest, ARegistryMadeUnusableFailsRequestsWithoutTraffic) {
  LoopbackServer server(LoopbackServer::respond(200, {}, "ok"));
  Broker broker(server.origin());
  // A registry operation that throws leaves the registry unusable for every later call.
  EXPECT_THROW(broker.requests().with_registry([](lumaro::RequestRegistry&) { throw std::runtime_error("failed"); }),
               std::runtime_error);
  std::int64_t channel = 0;
  auto outcome = broker.request(broker.record("r", "/v1/x"), channel);
  EXPECT_EQ(broker_test::settle(outcome).error, "Request registry unavailable");
  // The cancel command fails the same way, and neither call opens a connection.
  EXPECT_EQ(broker.call("cancel_platform_request", {{"id", "r"}}).error, "Request registry unavailable");
  EXPECT_EQ(server.connections(), 0u);
}

TEST(PlatformBrokerTest, ARegistryMadeUnusableDuringATransferFailsItWhateverItsOutcome) {
  std::atomic<bool> poisoned{false};
  LoopbackServer server([&](const Request& r, Connection& c) {
    // The server promises two bytes and sends one, then waits until the registry is made unusable.
    c.write(testing_http::head(200, {{"Content-Length", "2"}, {"Connection", "close"}}) + "o");
    while (!poisoned) c.pause(5ms);
    // After the registry is made unusable, /v1/complete finishes its body while /v1/stalled ends
    // through the 1 s idle timeout. Both must report the registry failure.
    if (r.target == "/v1/complete") c.write("k");  // else silent until the idle timeout
    c.stall();
  });
  for (const std::string path : {"/v1/complete", "/v1/stalled"}) {
    poisoned = false;
    Broker broker(server.origin(), {2s, 1s});
    std::int64_t channel = 0;
    auto outcome = broker.request(broker.record("r", path), channel);
    // Waits until the headers and the first byte have been delivered, so the transfer is running
    // when the registry fails.
    ASSERT_TRUE(eventually([&] { return broker.messages(channel).size() >= 2; })) << path;
    EXPECT_THROW(broker.requests().with_registry([](lumaro::RequestRegistry&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
    poisoned = true;
    EXPECT_EQ(broker_test::settle(outcome).error, "Request registry unavailable") << path;
  }
}

// The framework's channels queue every message and never report a page that
// has gone, so a channel that refuses stands in for one.
// A reload: the old document's stream ends, and the new document's channel of
// the same number gets only its own request's messages.
TEST(PlatformBrokerTest, APageThatIsGoneTakesItsRequestsWithIt) {
  LoopbackServer server([](const Request& r, Connection& c) {
    // /v1/new answers in full at once. Every other target streams "old" pieces every 5 ms until a
    // write fails.
    if (r.target == "/v1/new") {
      c.write(testing_http::head(200, kChunked) + chunk("new") + "0\r\n\r\n");
      return;
    }
    c.write(testing_http::head(200, kChunked));
    while (c.write(chunk("old"))) c.pause(5ms);
  });
  Broker broker(server.origin());
  std::int64_t channel = 0;
  auto old = broker.request(broker.record("same", "/v1/old"), channel);
  // Waits for the headers plus several pieces, so the old stream is running when the page goes.
  ASSERT_TRUE(eventually([&] { return broker.messages(channel).size() > 3; }));
  // new_page stands in for a reload, which ends the old document's requests.
  broker.new_page();
  const std::string ended = broker_test::settle(old).error;
  // Depending on timing, the old request ends either through its cancellation or because its
  // channel refused a message.
  EXPECT_TRUE(ended == "Request cancelled" || ended == "Request receiver closed") << ended;
  broker.requests().with_registry([](lumaro::RequestRegistry& r) { EXPECT_FALSE(r.active("same")); });
  // Messages already queued on the channel number are skipped when checking the new request.
  const std::size_t before = broker.messages(channel).size();

  // Uses the raw command arguments, with a channel object of the same number as the old one.
  auto fresh = broker.start("platform_request",
                            {{"request", broker.record("same", "/v1/new")}, {"channel", {{"__channel", channel}}}});
  EXPECT_TRUE(broker_test::settle(fresh).ok);
  auto messages = summary(broker.messages(channel));
  // The new document's channel gets only its own request's messages and nothing more from the old
  // stream.
  EXPECT_EQ(std::vector<std::string>(messages.begin() + before, messages.end()),
            (std::vector<std::string>{"headers 200", "chunk new", "end"}));
}

TEST(PlatformBrokerTest, AReceiverThatHasGoneEndsTheTransfer) {
  LoopbackServer server([](const Request&, Connection& c) {
    c.write(testing_http::head(200, kChunked) + chunk("a"));
    c.stall();
  });
  std::string origin = server.origin();
  lumaro::BrokerOptions options;
  // The configuration points both the platform and the authentication service at the loopback
  // server.
  options.configuration = [origin] {
    return lumaro::read_platform_config(
        json{{"platformUrl", origin}, {"supabaseUrl", origin}, {"supabasePublishableKey", "k"}}.dump());
  };
  lumaro::PlatformRequests requests(std::move(options));
  struct Case {
    bool head_delivered;
    std::vector<std::string> seen;
  };
  // In the first case the channel refuses the headers message. In the second it accepts the
  // headers and refuses the first piece.
  for (const Case& c : {Case{false, {"headers"}}, Case{true, {"headers", "chunk"}}}) {
    std::vector<std::string> seen;
    std::promise<fw::Outcome> done;
    // The first callback takes JSON messages and the second takes body bytes. Returning false
    // means the receiver has gone.
    lumaro::ResponseChannel channel{[&](const json& m) {
                                      seen.push_back(m["kind"]);
                                      return c.head_delivered;
                                    },
                                    [&](std::span<const std::uint8_t>) {
                                      seen.push_back("chunk");
                                      return false;
                                    }};
    lumaro::serve_platform_request(requests, {"gone", origin + "/v1/x", "GET", {}, std::nullopt}, channel,
                                   fw::Responder([&](fw::Outcome o) { done.set_value(o); }));
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(future.get().error, "Request receiver closed");
    // Once a message is refused, nothing more is sent to the channel.
    EXPECT_EQ(seen, c.seen);
  }
}

// The desktop's settings name a proxy (here a loopback server standing in
// for one); the request then goes to it in absolute form.
TEST(PlatformBrokerTest, RequestsGoThroughTheProxyTheDesktopNamesForTheirAddress) {
  LoopbackServer proxy(LoopbackServer::respond(200, {}, "via proxy"));
  struct FixedProxy : lumaro::platform::ProxyResolver {
    std::string address;
    std::vector<std::string> asked;
    // Records every address the broker asks about and returns the same proxy for each.
    std::string proxy_for(const std::string& url) override {
      asked.push_back(url);
      return address;
    }
  };
  auto resolver = std::make_shared<FixedProxy>();
  resolver->address = proxy.origin();
  lumaro::BrokerOptions options;
  options.proxies = resolver;
  options.configuration = [] {
    return lumaro::read_platform_config(
        R"({"platformUrl":"http://localhost:9","supabaseUrl":"http://localhost:9","supabasePublishableKey":"k"})");
  };
  lumaro::PlatformRequests requests(std::move(options));
  std::string body;
  std::promise<fw::Outcome> done;
  lumaro::ResponseChannel channel{[](const json&) { return true; },
                                  [&](std::span<const std::uint8_t> bytes) {
                                    body.append(bytes.begin(), bytes.end());
                                    return true;
                                  }};
  // The host is upper-case and the path has a dot segment. Both are normalised before the proxy
  // lookup and before sending.
  lumaro::serve_platform_request(requests, {"p", "http://LOCALHOST:9/v1/./x?q=1", "GET", {}, std::nullopt}, channel,
                                 fw::Responder([&](fw::Outcome o) { done.set_value(o); }));
  auto outcome = done.get_future();
  ASSERT_EQ(outcome.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(outcome.get().ok);
  EXPECT_EQ(body, "via proxy");
  // The resolver is asked once, with the normalised address.
  EXPECT_EQ(resolver->asked, (std::vector<std::string>{"http://localhost:9/v1/x?q=1"}));
  auto received = proxy.received();
  ASSERT_EQ(received.size(), 1u);
  // Through a proxy the request target is the full absolute address, not only the path.
  EXPECT_EQ(received[0].target, "http://localhost:9/v1/x?q=1");
}

TEST(PlatformBrokerTest, GetPlatformConfigAnswersWithTheEmbeddedRecord) {
  Broker broker("http://127.0.0.1:9");
  // The command answers with the embedded record, not the origin given here, so its platformUrl
  // differs from port 9.
  auto outcome = broker.call("get_platform_config", json::object());
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value["platformUrl"], "http://127.0.0.1:47821");
  // The record has exactly 7 members.
  EXPECT_EQ(outcome.value.size(), 7u);
}

}  // namespace
