// The self-update service's parsers: semantic versions, Minisign key and
// signature files, and the version rule of the trusted comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/updater/minisign.h"
#include "framework/updater/semver.h"
#include "updater_test_support.h"

namespace {

using updater_testing::base64;
using updater_testing::error_of;

// Accepted versions come back from to_string unchanged. Refused are a wrong count of core numbers,
// a prefix or surrounding space, leading zeros in core numbers or numeric pre-release identifiers,
// empty identifiers or build, other characters, and a core number too large to hold.
TEST(SemanticVersion, ParsesOnlyWellFormedVersions) {
  for (const char* good : {"0.0.0", "1.16.34", "10.20.30", "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-0.3.7",
                           "1.0.0-x.7.z.92", "1.0.0+20130313144700", "1.0.0-beta+exp.sha.5114f85", "1.0.0-x-y"}) {
    auto version = fw::updater::parse_version(good);
    ASSERT_TRUE(version) << good;
    EXPECT_EQ(version->to_string(), good);
  }
  for (const char* bad :
       {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.02.3", "1.2.03", "1.2.3-", "1.2.3-01", "1.2.3-a..b", "1.2.3+",
        "1.2.3+a_b", " 1.2.3", "1.2.3 ", "1.2.-3", "99999999999999999999.0.0", "1.2.3-beta!"}) {
    EXPECT_FALSE(fw::updater::parse_version(bad)) << bad;
  }
}

// Every pair is compared, so each result must be exactly -1, 0 or 1. Numeric identifiers compare
// as numbers (beta.2 below beta.11), numeric sorts below alphanumeric (alpha.1 below alpha.beta),
// and any pre-release sorts below its release.
TEST(SemanticVersion, OrdersByPrecedence) {
  // Each is lower than the next.
  const std::vector<std::string> ascending = {
      "1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta",   "1.0.0-beta.2", "1.0.0-beta.11", "1.0.0-rc.1",
      "1.0.0",       "1.0.1",         "1.16.9",           "1.16.34-rc.1", "1.16.34",      "1.16.35",       "2.0.0",
      "10.0.0"};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      auto a = *fw::updater::parse_version(ascending[i]);
      auto b = *fw::updater::parse_version(ascending[j]);
      int expected = i < j ? -1 : (i > j ? 1 : 0);
      EXPECT_EQ(fw::updater::compare_precedence(a, b), expected) << ascending[i] << " vs " << ascending[j];
    }
  }
  // Build metadata is ignored, so 1.2.3+a and 1.2.3+b have equal precedence.
  EXPECT_EQ(
      fw::updater::compare_precedence(*fw::updater::parse_version("1.2.3+a"), *fw::updater::parse_version("1.2.3+b")),
      0);
}

TEST(MinisignKey, AcceptsTheEncodedKeyFileOrItsKeyLine) {
  // Key bytes are the "Ed" algorithm, the 8-byte key id, then the 32-byte key.
  std::string raw = "Ed12345678" + std::string(32, 'k');
  std::string line = base64(raw);
  // Accepted as the base64 of the whole key file, as the key line alone, or as the key line with
  // whitespace around it.
  for (const std::string& configured :
       {base64("untrusted comment: minisign public key 3837363534333231\n" + line + "\n"), line, "  " + line + "\n"}) {
    auto key = fw::updater::parse_public_key(configured);
    EXPECT_EQ(std::string(key.key_id.begin(), key.key_id.end()), "12345678");
    EXPECT_EQ(std::string(key.key.begin(), key.key.end()), std::string(32, 'k'));
  }
  const std::string bad_key = "The update public key built into this application is not a valid Minisign public key.";
  // Every refusal gives the same message: empty text, non-base64 text, the "ED" algorithm, a key
  // too short, and a first line that is not an untrusted comment.
  for (const std::string& configured :
       {std::string(), std::string("not base64!"), base64("ED12345678" + std::string(32, 'k')),
        base64("untrusted comment: x\n" + base64("Ed1234") + "\n"), base64("comment\n" + line + "\n")}) {
    // The lambda discards the result, since only the thrown text matters.
    EXPECT_EQ(error_of([&] { fw::updater::parse_public_key(configured); }), bad_key) << configured;
  }
}

// Four lines: the untrusted comment; base64 of the algorithm, 8-byte key id and 64-byte signature;
// the trusted comment; and base64 of a 64-byte global signature.
std::string signature_file(const std::string& algorithm, const std::string& comment = "timestamp:1\tversion:1.0.0") {
  return "untrusted comment: signature from minisign secret key\n" +
         base64(algorithm + "KEYID_8B" + std::string(64, 's')) + "\ntrusted comment: " + comment + "\n" +
         base64(std::string(64, 'g')) + "\n";
}

TEST(MinisignSignature, ReadsBothAlgorithmsAndWritesTheSameFileBack) {
  // "ED" marks a prehashed signature and "Ed" a plain one.
  for (auto [algorithm, prehashed] : {std::pair{"ED", true}, {"Ed", false}}) {
    std::string text = signature_file(algorithm);
    auto signature = fw::updater::parse_signature(text);
    EXPECT_EQ(signature.prehashed, prehashed);
    EXPECT_EQ(std::string(signature.key_id.begin(), signature.key_id.end()), "KEYID_8B");
    EXPECT_EQ(signature.trusted_comment, "timestamp:1\tversion:1.0.0");
    EXPECT_EQ(fw::updater::format_signature(signature), text);
    // As the feed carries it, with Windows line ends and without the last one.
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Drops the last line end, which is two characters after the conversion.
    crlf.resize(crlf.size() - 2);
    // The encoded form is base64 of the whole file, and it accepts CRLF line ends and a missing
    // final line end.
    EXPECT_EQ(fw::updater::parse_encoded_signature(base64(crlf)).trusted_comment, signature.trusted_comment);
  }
}

TEST(MinisignSignature, NamesWhatIsWrongWithAMalformedFile) {
  std::string good = signature_file("ED");
  // Splits the good file on line ends, swaps one line, and joins the lines back with a line end
  // after each.
  auto replace_line = [&](int index, const std::string& with) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    for (std::size_t end; (end = good.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(good.substr(at, end - at));
    lines[index] = with;
    std::string out;
    for (const auto& line : lines) out += line + "\n";
    return out;
  };
  const std::string prefix = "The update signature is not a valid Minisign signature: ";
  struct Case {
    std::string text;
    std::string error;
  };
  // The second case drops the last line. "ED" plus 71 bytes is one byte short of a signature line
  // and is malformed, while "XY" plus 72 bytes has the right length and fails on the algorithm.
  const Case cases[] = {
      {"", "it must have four lines"},
      {good.substr(0, good.rfind('\n', good.size() - 2) + 1), "it must have four lines"},
      {good + "extra\n", "it must have four lines"},
      {replace_line(0, "comment: x"), "the first line is not an untrusted comment"},
      {replace_line(2, "comment: x"), "the third line is not a trusted comment"},
      {replace_line(1, "not base64"), "the signature line is malformed"},
      {replace_line(1, base64("ED" + std::string(71, 'x'))), "the signature line is malformed"},
      {replace_line(1, base64("XY" + std::string(72, 'x'))), "the signature algorithm is not supported"},
      {replace_line(3, base64(std::string(63, 'g'))), "the global signature line is malformed"},
      {replace_line(2, "trusted comment: " + std::string(9000, 'c')), "a line is too long"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(error_of([&] { fw::updater::parse_signature(c.text); }), prefix + c.error + ".") << c.text;
  }
  // "%%%" fails at Base64 decoding, with its own message.
  EXPECT_EQ(error_of([&] { fw::updater::parse_encoded_signature("%%%"); }),
            "The update signature is not valid Base64.");
}

// signed_version looks for a tab-separated field starting with "version:". With none it returns
// nothing and throws nothing; a field whose value is not a semantic version throws and quotes the
// value.
TEST(SignedVersion, IsTheTabSeparatedVersionFieldOfTheTrustedComment) {
  struct Case {
    std::string comment;
    std::optional<std::string> version;
    std::string error;
  };
  const Case cases[] = {
      {"timestamp:1700000000\tfile:lumaro.tar.gz\tversion:1.16.35", "1.16.35", ""},
      {"version:2.0.0-beta.1+build.7\ttimestamp:1", "2.0.0-beta.1+build.7", ""},
      {"timestamp:1\tfile:lumaro.tar.gz", std::nullopt, ""},
      {"timestamp:1 version:1.16.35", std::nullopt, ""},  // not a field of its own
      {"myversion:1.16.35", std::nullopt, ""},
      {"", std::nullopt, ""},
      {"timestamp:1\tversion:", std::nullopt,
       "The update signature names the version \"\", which is not a semantic version."},
      {"version:1.16.35 \tfile:x", std::nullopt,
       "The update signature names the version \"1.16.35 \", which is not a semantic version."},
  };
  for (const auto& c : cases) {
    std::optional<std::string> version;
    EXPECT_EQ(error_of([&] { version = fw::updater::signed_version(c.comment); }), c.error) << c.comment;
    EXPECT_EQ(version, c.version) << c.comment;
  }
}

// The signed version must equal the announced one exactly: a pre-release or build suffix is
// refused even where precedence would be equal, and a comment without the field is an error.
TEST(SignedVersion, MustBeTheAnnouncedVersion) {
  EXPECT_EQ(error_of([] { fw::updater::require_signed_version("timestamp:1\tversion:1.16.35", "1.16.35"); }), "");
  EXPECT_EQ(error_of([] { fw::updater::require_signed_version("timestamp:1\tfile:x", "1.16.35"); }),
            "The update signature does not specify the version it was signed for, which `requireSignedVersion` "
            "requires. Re-sign and re-publish this release, or disable `requireSignedVersion`.");
  for (const char* signed_for : {"0.0.1", "1.16.35-rc.1", "1.16.35+other"}) {
    std::string error =
        error_of([&] { fw::updater::require_signed_version(std::string("version:") + signed_for, "1.16.35"); });
    EXPECT_EQ(error, std::string("The update signature was made for version ") + signed_for +
                         ", but the update feed announces version 1.16.35. The update feed may have been tampered "
                         "with; the update was not installed.");
  }
}

}  // namespace
