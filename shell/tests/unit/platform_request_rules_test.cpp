// The broker's rules that need no network: methods, header names and values,
// the response head, error texts without the address, the registry and the
// request record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge/http_rules.h"
#include "bridge/network_request.h"
#include "bridge/platform_broker.h"
#include "bridge/platform_requests.h"
#include "framework/arguments.h"

namespace {

namespace rules = lumaro::http_rules;
using nlohmann::json;

// method_error returns nothing for an accepted method. "Invalid" means the text is not an HTTP
// token (empty, containing a space, CR LF, '(' or a non-ASCII byte). "Unsupported" means a valid
// token outside the five, matched case-sensitively, so "get" is unsupported rather than invalid.
TEST(HttpRulesTest, MethodsAreExactUpperCaseTokensOfTheFiveSupported) {
  struct Case {
    std::string method;
    std::string error;  // "" when accepted
  };
  const std::vector<Case> cases = {
      {"GET", ""},
      {"POST", ""},
      {"PUT", ""},
      {"DELETE", ""},
      {"PATCH", ""},
      {"get", "Unsupported HTTP method"},
      {"Post", "Unsupported HTTP method"},
      {"HEAD", "Unsupported HTTP method"},
      {"OPTIONS", "Unsupported HTTP method"},
      {"CONNECT", "Unsupported HTTP method"},
      {"X-CUSTOM", "Unsupported HTTP method"},
      {"", "Invalid HTTP method"},
      {"GE T", "Invalid HTTP method"},
      {"GET\r\n", "Invalid HTTP method"},
      {"G(ET", "Invalid HTTP method"},
      {"G\xc3\x89T", "Invalid HTTP method"},
  };
  for (const auto& c : cases) {
    // value_or("") turns acceptance into the empty string the table expects.
    EXPECT_EQ(rules::method_error(c.method).value_or(""), c.error) << c.method;
  }
}

// A name that is not a token is invalid; a token is then matched against the allowlist without
// regard to case. Names such as cookie, host, user-agent, accept-encoding and content-length are
// unsupported, and matching is on the whole name, so authorization2 fails.
TEST(HttpRulesTest, HeaderNamesAreTokensOnTheAllowlistInAnyCase) {
  struct Case {
    std::string name;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"accept", ""},
      {"Accept-Language", ""},
      {"apikey", ""},
      {"AuThOrIzAtIoN", ""},
      {"content-type", ""},
      {"If-Match", ""},
      {"x-client-info", ""},
      {"X-Supabase-Api-Version", ""},
      {"cookie", "Unsupported HTTP header"},
      {"user-agent", "Unsupported HTTP header"},
      {"host", "Unsupported HTTP header"},
      {"accept-encoding", "Unsupported HTTP header"},
      {"content-length", "Unsupported HTTP header"},
      {"authorization2", "Unsupported HTTP header"},
      {"", "Invalid HTTP header"},
      {"bad header", "Invalid HTTP header"},
      {"accept:", "Invalid HTTP header"},
      {"x\r\nhost", "Invalid HTTP header"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules::header_error(c.name).value_or(""), c.error) << c.name;
  }
}

// The empty value and tab are allowed, as are bytes above 0x7F. CR, LF, NUL and DEL are refused,
// which stops a value from carrying an extra header line.
TEST(HttpRulesTest, HeaderValuesRefuseControlCharactersButNotTabsOrHighBytes) {
  EXPECT_TRUE(rules::valid_header_value(""));
  EXPECT_TRUE(rules::valid_header_value("Bearer abc.def\tx"));
  EXPECT_TRUE(rules::valid_header_value("caf\xc3\xa9"));
  EXPECT_FALSE(rules::valid_header_value("a\r\nx-injected: 1"));
  EXPECT_FALSE(rules::valid_header_value(std::string("a\0b", 3)));
  EXPECT_FALSE(rules::valid_header_value("a\x7f"));
}

// The interim 100 response's headers are discarded once the final status line arrives. Names are
// lower-cased, and a repeated name keeps its last value. A value with a control byte or a
// non-ASCII byte is dropped whole, so x-name vanishes and x-kept keeps its earlier "ok". Outer
// spaces are trimmed but an inner tab stays, and a line beginning with whitespace is ignored.
TEST(HttpRulesTest, ResponseHeadLowerCasesDropsUnprintableValuesAndKeepsTheLastOfRepeats) {
  rules::ResponseHead head;
  for (const char* line :
       {"HTTP/1.1 100 Continue\r\n", "X-Interim: 1\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "Content-Type: text/plain\r\n",
        "Set-Cookie: a=1\r\n", "set-cookie: b=2\r\n", "Link: <one>\r\n", "LINK: <two>\r\n", "X-Name: caf\xc3\xa9\r\n",
        "X-Bell: a\x07z\r\n", "X-Kept: ok\r\n", "X-Kept: caf\xc3\xa9\r\n", "X-Tab:  a\tb \r\n", " folded: line\r\n",
        "\r\n"}) {
    head.add_line(line);
  }
  EXPECT_EQ(head.headers(), (json{{"content-type", "text/plain"},
                                  {"set-cookie", "b=2"},
                                  {"link", "<two>"},
                                  {"x-kept", "ok"},
                                  {"x-tab", "a\tb"}}));
}

// Every exact copy of the address is removed, whatever the surrounding text. Text that only
// contains the host, not the full address, is left as it is.
TEST(HttpRulesTest, ClientErrorsLoseEveryCopyOfTheAddress) {
  const std::string address = "https://api.example.com/v1/chats?token=abc";
  EXPECT_EQ(rules::without_address("error sending request for url (" + address + "): " + address + " refused", address),
            "error sending request for url ():  refused");
  EXPECT_EQ(rules::without_address("Could not resolve host: api.example.com", address),
            "Could not resolve host: api.example.com");
}

// A cancel that arrives before registration is stored once, however often it is repeated. The next
// registration of that identifier fails with "Request cancelled", removes the entry and leaves
// nothing active.
TEST(RequestRegistryTest, EarlyCancellationsAreConsumedOnceAndKeepTheNewest256) {
  lumaro::RequestRegistry registry;
  registry.cancel("a");
  registry.cancel("a");
  EXPECT_EQ(registry.cancelled().size(), 1u);

  auto first = registry.register_request("a");
  ASSERT_FALSE(first);
  EXPECT_EQ(first.error(), "Request cancelled");
  EXPECT_TRUE(registry.cancelled().empty());
  EXPECT_FALSE(registry.active("a"));
  EXPECT_TRUE(registry.register_request("a"));  // the entry was consumed

  // 257 early cancels against a limit of 256 push out the oldest, early-0, first.
  for (int i = 0; i < 257; ++i) registry.cancel("early-" + std::to_string(i));
  ASSERT_EQ(registry.cancelled().size(), 256u);
  EXPECT_EQ(registry.cancelled().front(), "early-1");
  EXPECT_EQ(registry.cancelled().back(), "early-256");
  EXPECT_TRUE(registry.register_request("early-0"));  // pushed out, so not cancelled
}

// Cancelling a registered request sets its reader's flag and runs the on_change callback once,
// without adding to the early-cancel list. The entry stays active until remove. A duplicate
// registration is refused and does not cancel the first.
TEST(RequestRegistryTest, CancellingAnActiveRequestSignalsItAndLeavesItActive) {
  lumaro::RequestRegistry registry;
  auto reader = registry.register_request("r");
  ASSERT_TRUE(reader);
  int woken = 0;
  reader.value().on_change([&] { ++woken; });
  EXPECT_FALSE(reader.value().cancelled());

  auto again = registry.register_request("r");
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Request identifier is already active");
  EXPECT_FALSE(reader.value().cancelled());

  registry.cancel("r");
  EXPECT_TRUE(reader.value().cancelled());
  EXPECT_EQ(woken, 1);
  EXPECT_TRUE(registry.active("r"));
  EXPECT_TRUE(registry.cancelled().empty());

  registry.remove("r");
  EXPECT_FALSE(registry.active("r"));
  EXPECT_TRUE(registry.register_request("r"));
}

// Identifiers of 1 to 128 bytes are accepted; the empty string and 129 bytes are refused before
// the registry is touched.
TEST(RequestRegistryTest, CancellationChecksTheIdentifierAndAFailedHolderMakesTheRegistryUnavailable) {
  lumaro::PlatformRequests requests;
  EXPECT_EQ(lumaro::cancel_platform_request(requests, "").value_or(""), "Invalid request identifier");
  EXPECT_EQ(lumaro::cancel_platform_request(requests, std::string(129, 'x')).value_or(""),
            "Invalid request identifier");
  EXPECT_EQ(lumaro::cancel_platform_request(requests, std::string(128, 'x')).value_or(""), "");

  // The exception thrown inside with_registry propagates to the caller. Afterwards cancellation
  // reports the registry as unavailable, so one throwing callback leaves later calls without a
  // registry.
  EXPECT_THROW(requests.with_registry([](lumaro::RequestRegistry&) { throw std::bad_alloc(); }), std::bad_alloc);
  EXPECT_EQ(lumaro::cancel_platform_request(requests, "x").value_or(""), "Request registry unavailable");
}

// The record's headers map names to string values, and the body travels outside the record, so the
// result has none.
TEST(NetworkRequestTest, ReadsTheRecordOrNamesTheArgumentAndTheCommand) {
  auto request = lumaro::read_network_request(
      "platform_request", json{{"id", "1"}, {"url", "u"}, {"method", "POST"}, {"headers", {{"accept", "x"}}}});
  EXPECT_EQ(request.headers.at("accept"), "x");
  EXPECT_FALSE(request.body) << "the body is the call's raw body, not part of the record";

  const json good = {{"id", "1"}, {"url", "u"}, {"method", "GET"}, {"headers", json::object()}};
  // The refused records are: non-objects; each required member missing or replaced by a number; a
  // body member in any form; and a header value that is not a string.
  std::vector<json> bad = {json::array(), json("text")};
  for (const char* member : {"id", "url", "method", "headers"}) {
    json without = good;
    without.erase(member);
    bad.push_back(without);
    json mistyped = good;
    mistyped[member] = 5;
    bad.push_back(mistyped);
  }
  // A body in the record, in any form, is refused rather than dropped.
  for (const json& body : {json{1, 2}, json::array(), json(nullptr), json("bytes")}) {
    json with_body = good;
    with_body["body"] = body;
    bad.push_back(with_body);
  }
  json header_number = good;
  header_number["headers"] = {{"accept", 1}};
  bad.push_back(header_number);
  for (const auto& record : bad) {
    try {
      lumaro::read_network_request("platform_request", record);
      ADD_FAILURE() << "accepted " << record.dump();
    } catch (const fw::ArgumentError& error) {
      // rfind(prefix, 0) == 0 checks that the message starts with the prefix naming the argument
      // and the command.
      EXPECT_EQ(std::string(error.what()).rfind("invalid args `request` for command `platform_request`: ", 0), 0u)
          << error.what();
    }
  }
}

}  // namespace
