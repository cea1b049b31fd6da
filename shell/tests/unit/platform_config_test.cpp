/*
 * Tests the platform configuration reader, server-address checks, request-address checks and
 * session storage key checks. Accepted results are compared by their normalised href or JSON, and
 * refused ones by their exact error text. Most tests loop over a table of cases and attach the
 * input to each failed expectation, so a failing row names itself. The helpers document and
 * outcome build configuration documents and fold a Result into one string, so success and failure
 * compare in a single EXPECT_EQ.
 */
#include "bridge/platform_config.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lumaro::PlatformConfig;

// Error texts shared by several tables; comparisons are exact, so any change to the library's
// wording must be made here too.
const char* const kInsecure = "Server addresses require HTTPS or a loopback development address";
const char* const kForeign = "Request does not belong to the configured platform or authentication service";

std::string document(const std::string& platform, const std::string& supabase = "https://auth.example.com",
                     const std::string& key = "\"sb_publishable_abc\"") {
  return R"({"platformUrl":")" + platform + R"(","supabaseUrl":")" + supabase + R"(","supabasePublishableKey":)" + key +
         "}";
}

// Outcome of an operation as one comparable text: the value or "error: ...".
template <typename T, typename F>
std::string outcome(const lumaro::Result<T>& result, F show) {
  // show runs only on success, so it may read value() freely; a failure becomes "error: " followed
  // by the message.
  return result ? show(result.value()) : "error: " + result.error();
}

// The key keeps its surrounding spaces, the unknown member is dropped, and to_json writes each
// absent optional member as null, so the output has exactly these seven keys.
TEST(PlatformConfigTest, ReadsTheDocumentAndAlwaysWritesAllSevenMembers) {
  auto config = lumaro::read_platform_config(
      R"({"platformUrl":"https://api.example.com","supabaseUrl":"https://auth.example.com",)"
      R"("supabasePublishableKey":"  sb_publishable_abc ","environment":"production","unknown":1})");
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(lumaro::to_json(config.value()), (nlohmann::json{{"platformUrl", "https://api.example.com"},
                                                             {"supabaseUrl", "https://auth.example.com"},
                                                             {"supabasePublishableKey", "  sb_publishable_abc "},
                                                             {"posthogToken", nullptr},
                                                             {"posthogHost", nullptr},
                                                             {"environment", "production"},
                                                             {"releaseVersion", nullptr}}));
}

// Each row expects the error of the first check that fails: JSON shape and member types, then the
// platform address, then the authentication address, then the key. Whitespace-only keys, including
// tab, no-break space and ideographic space, count as missing.
TEST(PlatformConfigTest, RefusesDocumentsWithTheTextOfTheFirstFailingCheck) {
  struct Case {
    std::string document;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"not json", "Invalid bundled platform configuration"},
      {"[]", "Invalid bundled platform configuration"},
      {R"({"platformUrl":"https://a.example","supabaseUrl":"https://b.example"})",
       "Invalid bundled platform configuration"},
      {document("https://a.example", "https://b.example", "7"), "Invalid bundled platform configuration"},
      {document("https://a.example", "https://b.example", "null"), "Invalid bundled platform configuration"},
      {R"({"platformUrl":"https://a.example","supabaseUrl":"https://b.example",)"
       R"("supabasePublishableKey":"k","posthogToken":5})",
       "Invalid bundled platform configuration"},
      {document("not a url"), "Invalid server address"},
      {document("http://192.168.1.10:8080"), kInsecure},
      {document("https://user@api.example.com"), kInsecure},
      {document("https://api.example.com", "ftp://auth.example.com"), kInsecure},
      {document("http://10.0.0.1", "not a url"), kInsecure},  // platform checked first
      {document("https://api.example.com", "https://auth.example.com", "\"   \""),
       "Supabase publishable key is required"},
      {document("https://api.example.com", "https://auth.example.com", "\"\""), "Supabase publishable key is required"},
      {document("https://api.example.com", "https://auth.example.com", "\"\\t\\u00a0\\u3000\\n\""),
       "Supabase publishable key is required"},
  };
  for (const auto& c : cases) {
    auto config = lumaro::read_platform_config(c.document);
    // ASSERT stops the loop at the first wrongly accepted document, because error() is not read on
    // a success.
    ASSERT_FALSE(config) << c.document;
    EXPECT_EQ(config.error(), c.error) << c.document;
  }
}

// The document returned by get_platform_config must parse, and its own platform address plus
// /v1/agents/home must pass endpoint.
TEST(PlatformConfigTest, TheEmbeddedDevelopmentDocumentIsValid) {
  auto config = lumaro::get_platform_config();
  ASSERT_TRUE(config) << config.error();
  EXPECT_TRUE(lumaro::endpoint(config.value(), config.value().platform_url + "/v1/agents/home"));
}

TEST(BaseUrlTest, AcceptsHttpsAndLoopbackHttpOnly) {
  struct Case {
    std::string input;
    std::string expected;  // href or "error: ..."
  };
  const std::vector<Case> cases = {
      {"https://API.Example.com:443/api/", "https://api.example.com/api/"},
      {"https://api.example.com", "https://api.example.com/"},
      {"http://localhost:47821", "http://localhost:47821/"},
      {"http://LOCALHOST", "http://localhost/"},
      {"http://127.0.0.1:1", "http://127.0.0.1:1/"},
      {"http://[::1]:8080", "http://[::1]:8080/"},
      {"http://0x7f.0.0.1", "http://127.0.0.1/"},  // judged after the parser's normalisation
      {"", "error: Invalid server address"},
      {"/relative/path", "error: Invalid server address"},
      {"https://exa mple.com", "error: Invalid server address"},
      {"http://192.168.0.2", std::string("error: ") + kInsecure},
      {"http://127.0.0.2", std::string("error: ") + kInsecure},
      {"http://localhost.example.com", std::string("error: ") + kInsecure},
      {"ws://localhost", std::string("error: ") + kInsecure},
      {"file:///tmp/x", std::string("error: ") + kInsecure},
      {"https://user@api.example.com", std::string("error: ") + kInsecure},
      {"https://:secret@api.example.com", std::string("error: ") + kInsecure},
      {"https://api.example.com/?", std::string("error: ") + kInsecure},
      {"https://api.example.com/?a=1", std::string("error: ") + kInsecure},
      {"https://api.example.com/#", std::string("error: ") + kInsecure},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(lumaro::base_url(c.input), [](const auto& u) { return u.href(); }), c.expected) << c.input;
  }
}

// Platform requests pass only under the /api/v1/ path, matched case-sensitively after dot
// segments, including percent-encoded ones, are resolved. Scheme, host and port must match too.
// Authentication requests pass only under /auth/v1/ on the authentication host. Fragments,
// credentials, relative addresses and the empty string are invalid rather than foreign.
TEST(EndpointTest, JudgesRequestsAgainstThePlatformThenTheAuthenticationService) {
  // The configured platform path ends in a doubled slash, yet the table expects requests under
  // /api/v1/ to pass. The four empty braces leave the optional members unset.
  const PlatformConfig config{"https://api.example.com/api//", "https://auth.example.com", "key", {}, {}, {}, {}};
  const std::string invalid = "error: Invalid request address";
  const std::string foreign = std::string("error: ") + kForeign;
  struct Case {
    std::string input;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"https://api.example.com/api/v1/agents/home?limit=5", "https://api.example.com/api/v1/agents/home?limit=5"},
      {"https://API.example.com:443/api/v1/", "https://api.example.com/api/v1/"},
      {"https://api.example.com/api/x/../v1/chats", "https://api.example.com/api/v1/chats"},
      {"https://api.example.com/api/v1/%41/x", "https://api.example.com/api/v1/%41/x"},
      {"https://api.example.com/api/v1/%2e%2e/x", foreign},  // an escaped dot segment is resolved too
      {"https://api.example.com/api/v2/../v1/../../v1/x", foreign},
      {"https://api.example.com/api/v1", foreign},
      {"https://api.example.com/api/V1/x", foreign},
      {"https://api.example.com/v1/x", foreign},
      {"https://api.example.com/api/v2/x", foreign},
      {"https://api.example.com:8443/api/v1/x", foreign},
      {"http://api.example.com/api/v1/x", foreign},
      {"https://other.example.com/api/v1/x", foreign},
      {"https://auth.example.com/auth/v1/token?grant_type=refresh_token",
       "https://auth.example.com/auth/v1/token?grant_type=refresh_token"},
      {"https://auth.example.com/rest/v1/items", foreign},
      {"https://auth.example.com/api/v1/x", foreign},
      {"https://api.example.com/api/v1/x#frag", invalid},
      {"https://api.example.com/api/v1/x#", invalid},
      {"https://me@api.example.com/api/v1/x", invalid},
      {"https://:pw@api.example.com/api/v1/x", invalid},
      {"/api/v1/x", invalid},
      {"", invalid},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(outcome(lumaro::endpoint(config, c.input), [](const auto& u) { return u.href(); }), c.expected)
        << c.input;
  }
}

TEST(EndpointTest, ServicesWithoutPathsOnTheSameOriginShareIt) {
  const PlatformConfig config{"http://localhost:47821", "http://localhost:47821", "key", {}, {}, {}, {}};
  EXPECT_TRUE(lumaro::endpoint(config, "http://localhost:47821/v1/chats"));
  EXPECT_TRUE(lumaro::endpoint(config, "http://localhost:47821/auth/v1/user"));
  EXPECT_EQ(lumaro::endpoint(config, "http://localhost:47822/v1/chats").error(), kForeign);
  EXPECT_EQ(lumaro::endpoint(config, "http://127.0.0.1:47821/v1/chats").error(), kForeign);
}

// Each configured address is validated only when endpoint reaches it. A bad platform address is
// reported even for a request aimed at the authentication service, because the platform is checked
// first. A fragment is refused before either address is read. With a bad authentication address, a
// request matching the platform still succeeds, and only a non-matching one reaches the
// authentication check and reports its parse error.
TEST(EndpointTest, ABadServiceAddressIsReportedWhenItIsConsulted) {
  const PlatformConfig bad_platform{"http://10.0.0.1", "https://auth.example.com", "key", {}, {}, {}, {}};
  EXPECT_EQ(lumaro::endpoint(bad_platform, "https://auth.example.com/auth/v1/user").error(), kInsecure);
  EXPECT_EQ(lumaro::endpoint(bad_platform, "https://x#y").error(), "Invalid request address");

  const PlatformConfig bad_auth{"https://api.example.com", "nonsense", "key", {}, {}, {}, {}};
  EXPECT_TRUE(lumaro::endpoint(bad_auth, "https://api.example.com/v1/x"));
  EXPECT_EQ(lumaro::endpoint(bad_auth, "https://api.example.com/v2/x").error(), "Invalid server address");
}

// A key is accepted when it is exactly the base name, or the base name followed by '-' and a
// suffix like those below, up to 128 bytes in total. It comes back unchanged. Matching is
// case-sensitive, and an underscore, space, non-ASCII byte or NUL in the suffix is refused.
TEST(SessionAccountTest, AcceptsOnlyTheSessionBaseNameAndItsExtensions) {
  const std::string base = "orvanel.auth.session";
  struct Case {
    std::string key;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {base, true},
      {base + "-", true},
      {base + "-code-verifier", true},
      {base + "-687474703a2f2f3132372e302e302e313a3437383231", true},
      {base + "-" + std::string(128 - base.size() - 1, 'a'), true},  // 128 bytes
      {base + "-" + std::string(128 - base.size(), 'a'), false},     // 129 bytes
      {base + "_code", false},
      {base + "x", false},
      {base + ".x", false},
      {"Orvanel.auth.session", false},
      {"orvanel.auth.sessio", false},
      {"other.auth.session-x", false},
      {"", false},
      {base + "-a_b", false},
      {base + "-a b", false},
      {base + "-caf\xc3\xa9", false},
      {base + std::string("-a\0b", 4), false},
  };
  for (const auto& c : cases) {
    auto result = lumaro::session_account(c.key);
    if (c.accepted) {
      ASSERT_TRUE(result) << c.key;
      EXPECT_EQ(result.value(), c.key);
    } else {
      // ASSERT keeps error() from being read on a wrongly accepted key.
      ASSERT_FALSE(result) << c.key;
      EXPECT_EQ(result.error(), "Invalid authentication storage key") << c.key;
    }
  }
}

}  // namespace
