// Behaviour of lumaro::url that Node's URL fields do not show: host kinds,
// decoded query parameters, the text-base overload and ill-formed UTF-8.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "url/whatwg_url.h"

namespace {

using lumaro::url::HostKind;
using lumaro::url::parse;

TEST(UrlHostKind, IsReportedForEachKindOfHost) {
  struct Case {
    const char* input;
    HostKind kind;
    const char* hostname;
  };
  const Case cases[] = {
      {"http://Example.COM/", HostKind::Domain, "example.com"},
      {"http://0x7f.1/", HostKind::Ipv4, "127.0.0.1"},
      {"http://[0:0::1]/", HostKind::Ipv6, "[::1]"},
      {"sc://Mixed.Case/", HostKind::Opaque, "Mixed.Case"},
      {"file:///etc/hosts", HostKind::Empty, ""},
      {"sc:///x", HostKind::Empty, ""},
      {"mailto:x@y", HostKind::None, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = parse(c.input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->host_kind(), c.kind);
    EXPECT_EQ(url->hostname(), c.hostname);
  }
}

TEST(UrlQuery, ParamsAreDecodedInOrderWithDuplicates) {
  auto url = parse("app.lumaro.desktop://auth/complete?request=a%26b&state=x+y&flag&&state=2&=v#frag");
  ASSERT_TRUE(url);
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(url->query_params(),
            (Pairs{{"request", "a&b"}, {"state", "x y"}, {"flag", ""}, {"state", "2"}, {"", "v"}}));
  EXPECT_EQ(url->query_param("state"), "x y");
  EXPECT_EQ(url->query_param("missing"), std::nullopt);
  EXPECT_EQ(url->query(), "request=a%26b&state=x+y&flag&&state=2&=v");
  EXPECT_EQ(url->fragment(), "frag");
}

TEST(UrlQuery, AbsentAndEmptyQueriesDiffer) {
  auto none = parse("https://a/");
  auto empty = parse("https://a/?");
  ASSERT_TRUE(none && empty);
  EXPECT_EQ(none->query(), std::nullopt);
  EXPECT_EQ(empty->query(), "");
  EXPECT_EQ(empty->search(), "");
  EXPECT_EQ(empty->href(), "https://a/?");
  EXPECT_TRUE(empty->query_params().empty());
}

TEST(UrlQuery, UndecodableBytesBecomeReplacementCharacters) {
  auto url = parse("https://a/?k=%FF%C3%A9");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->query_param("k"), "\xEF\xBF\xBD\xC3\xA9");
}

TEST(UrlParse, TextBaseMustItselfParse) {
  EXPECT_FALSE(parse("/x", std::string_view("not a url")));
  auto url = parse("../c?q", std::string_view("https://h/a/b/"));
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://h/a/c?q");
}

TEST(UrlParse, IllFormedUtf8CountsAsReplacementCharacter) {
  struct Case {
    std::string input;
    const char* href;  // nullptr when parsing must fail
  };
  const Case cases[] = {
      {"https://a/\xFF", "https://a/%EF%BF%BD"},
      {"https://a/\xC3", "https://a/%EF%BF%BD"},
      {"https://a/\xE2\x82x", "https://a/%EF%BF%BDx"},
      {"https://a/\xED\xA0\x80", "https://a/%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
      {"sc://\xFF/", "sc://%EF%BF%BD/"},
      {"https://\xFF/", nullptr},
      {"https://a%FF/", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = parse(c.input);
    if (!c.href) {
      EXPECT_FALSE(url);
      continue;
    }
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), c.href);
  }
}

TEST(UrlParse, EmbeddedNulIsPartOfTheInput) {
  using namespace std::string_view_literals;
  EXPECT_FALSE(parse("https://a\0b/"sv));
  auto url = parse("https://a/x\0y"sv);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/x%00y");
}

TEST(UrlPort, DefaultPortIsDroppedAndOthersKept) {
  struct Case {
    const char* input;
    std::optional<std::uint16_t> port;
  };
  const Case cases[] = {
      {"https://a:443/", std::nullopt},
      {"https://a:0443/", std::nullopt},
      {"http://a:443/", 443},
      {"ws://a:80/", std::nullopt},
      {"sc://a:80/", 80},
      {"http://a:65535/", 65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = parse(c.input);
    ASSERT_TRUE(url);
    EXPECT_EQ(url->port_number(), c.port);
  }
}

}  // namespace

namespace {

// Where we knowingly differ from Node's URL. International domain names
// (libidn2 has no switch for these): the bidi rule of RFC 5893 is applied to
// right-to-left labels as written, where Node applies a looser check; a
// label with ß, ς, ZWJ or ZWNJ and also a symbol or emoji, a label that
// needs its hyphens kept and whose mapping changes the number of ASCII
// characters, and a label longer than 63 bytes once encoded are refused.
// File paths: Node keeps a segment such as "e::x" or "u:p@h" when ".."
// follows it, as if it were a drive letter, and a non-special URL whose
// path is only ".." gets no path; the URL Standard does neither, nor do
// we. Node also drops the empty query of a base ("https://a/?").
TEST(UrlKnownDifferencesFromNode, AreStricterOrFollowTheStandard) {
  struct Case {
    const char* input;
    const char* base;
    const char* href;  // nullptr when we refuse it
    const char* node;  // what Node gives, for the record
  };
  const Case cases[] = {
      {"https://\xD9\xA1.com/", nullptr, nullptr, "https://xn--9hb.com/"},
      {"https://\xCF\x82\xF0\x9F\x98\x80/", nullptr, nullptr, "https://xn--3xa4126w/"},
      {"https://\xEF\xBC\xA1\xE6\x97\xA5-/", nullptr, nullptr, "https://xn--a--6t7d/"},
      {"https://xn--bcheaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaava.de/", nullptr, nullptr,
       "https://xn--bcheaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaava.de/"},
      {"file::/../e::x/../y", nullptr, "file:///y", "file:///e::x/y"},
      {"file:///u:p@h/../x", nullptr, "file:///x", "file:///u:p@h/x"},
      {"sc://a/..", nullptr, "sc://a/", "sc://a"},
      {"#f", "https://a/?", "https://a/?#f", "https://a/#f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    auto url = c.base ? parse(c.input, std::string_view(c.base)) : parse(c.input);
    if (!c.href) {
      EXPECT_FALSE(url) << "Node gives " << c.node;
      continue;
    }
    ASSERT_TRUE(url);
    EXPECT_EQ(url->href(), c.href) << "Node gives " << c.node;
  }
}

}  // namespace
