// The self-update service against a loopback update host, with archives
// signed at test time by the minisign program and test install folders.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "framework/updater/http.h"
#include "update_fixtures.h"
#include "updater_test_support.h"

namespace {

using namespace update_testing;
using fw::updater::Release;
using fw::updater::Updater;
using updater_testing::base64;
using updater_testing::error_of;

// The trusted comment the test archives are signed with, up to the version; tests append the
// version, so kComment + "1.16.35" ends in "version:1.16.35" and the updater can compare it with
// the version the feed announces.
const std::string kComment = "timestamp:1700000000\tfile:lumaro-linux-x86_64.tar.gz\tversion:";

// Each test gets its own signing key, loopback feed and install folder; members are built in
// declaration order, so the key exists before any updater is made from it.
class UpdaterTest : public ::testing::Test {
 protected:
  // Takes any feed address with this test's key and install folder, so tests can aim it at
  // unreachable or plain HTTP addresses.
  Updater updater(const std::string& endpoint) const {
    return Updater(settings(endpoint, key), options(installed.path()));
  }
  // The usual updater, aimed at the fixture's own loopback feed.
  Updater updater() const { return updater(feed.feed_url()); }
  // A release of `version` whose archive is served and signed with the comment.
  Release publish(const std::string& version, const std::string& comment) {
    // The archive is built once, so the signature, the served bytes and the returned release all
    // describe the same bytes.
    std::string archive = tar_gz(application(version));
    std::string signature = key.sign(archive, comment);
    feed.set_archive(200, archive);
    // The archive is set before the document is published, so a check that sees the new version
    // can download it at once.
    feed.publish(200, release_document(version, feed.archive_url(), signature).dump());
    // Returns the release as the feed describes it, with the two middle fields left empty.
    return {version, "", "", feed.archive_url(), signature};
  }

  // The key folder is named after the running test, so keys made by the minisign program in
  // different tests never share files.
  SigningKey key{root() / "keys" / ::testing::UnitTest::GetInstance()->current_test_info()->name()};
  FeedServer feed;
  InstallFolder installed;
};

// The installed version is 1.16.34, so only a strictly newer version may be offered; each case
// replaces the feed's answer and checks what check() returns or the error it raises.
TEST_F(UpdaterTest, TheFeedsAnswerDecidesWhetherThereIsANewerRelease) {
  const std::string url = "https://updates.example/lumaro.tar.gz";
  // The test expects check() to hand "c2ln" back unchanged as the release's signature, so any
  // Base64 text serves.
  auto document = [&](const std::string& version) { return release_document(version, url, "c2ln"); };
  auto without = [&](nlohmann::json doc, const char* key) {
    doc["platforms"]["linux-x86_64"].erase(key);
    return doc;
  };
  // Version, url and signature at the top level with no platforms map; the "without platforms"
  // case expects this to be offered.
  nlohmann::json top_level = {{"version", "1.17.0"}, {"url", url}, {"signature", "c2ln"}};
  nlohmann::json top_level_without_signature = {{"version", "1.17.0"}, {"url", url}};
  // Keeps the platforms map but drops the only target the updater looks for, which must be an
  // error rather than "nothing newer".
  nlohmann::json other_targets = document("1.17.0");
  other_targets["platforms"].erase("linux-x86_64");
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::optional<std::string> offered;  // the version offered
    std::string error;
  };
  // Versions compare by number: 1.16.9 sorts after 1.16.34 as text but 9 < 34, so it is older;
  // 1.16.34-rc.1 ranks below 1.16.34; a 204 answer means nothing newer, with no error.
  const Case cases[] = {
      {"same version", 200, document("1.16.34").dump(), std::nullopt, ""},
      {"older by number, not by text", 200, document("1.16.9").dump(), std::nullopt, ""},
      {"pre-release of the running version", 200, document("1.16.34-rc.1").dump(), std::nullopt, ""},
      {"no content", 204, "", std::nullopt, ""},
      {"newer", 200, document("1.16.35").dump(), "1.16.35", ""},
      {"newer pre-release", 200, document("1.17.0-beta.1").dump(), "1.17.0-beta.1", ""},
      {"without platforms", 200, top_level.dump(), "1.17.0", ""},
      {"missing url", 200, without(document("1.17.0"), "url").dump(), std::nullopt,
       "the `url` field was not set on the updater response"},
      {"missing signature", 200, without(document("1.17.0"), "signature").dump(), std::nullopt,
       "the `signature` field was not set on the updater response"},
      {"missing top-level signature", 200, top_level_without_signature.dump(), std::nullopt,
       "the `signature` field was not set on the updater response"},
      {"missing target", 200, other_targets.dump(), std::nullopt,
       "the platform `linux-x86_64` was not found in the `platforms` field of the updater response"},
      {"missing version", 200, R"({"url":"x","signature":"y"})", std::nullopt,
       "the `version` field was not set on the updater response"},
      {"version not semantic", 200, document("v1.17").dump(), std::nullopt,
       "The update feed announces the version \"v1.17\", which is not a semantic version."},
      {"platforms not an object", 200, R"({"version":"1.17.0","platforms":[]})", std::nullopt,
       "the `platforms` field of the updater response is not an object"},
      {"not JSON", 200, "<html>", std::nullopt, "The update feed's answer is not valid JSON."},
      {"not an object", 200, "[1]", std::nullopt, "The update feed's answer is not a JSON object."},
      {"server error", 500, "{}", std::nullopt, "Update feed request failed with status: 500"},
      {"not found", 404, "", std::nullopt, "Update feed request failed with status: 404"},
  };
  // The same feed serves every case, so each iteration replaces the previous answer before asking.
  for (const auto& c : cases) {
    feed.publish(c.status, c.body);
    std::optional<Release> release;
    // error_of gives empty text when nothing throws; release stays empty when check throws or
    // finds nothing newer.
    EXPECT_EQ(error_of([&] { release = updater().check(); }), c.error) << c.name;
    EXPECT_EQ(release ? std::optional(release->version) : std::nullopt, c.offered) << c.name;
    // Every document here carries the same url and "c2ln", so these hold for whichever case offers
    // a release.
    if (release) {
      EXPECT_EQ(release->url, url) << c.name;
      EXPECT_EQ(release->signature, "c2ln") << c.name;
    }
  }
  // After all cases, every recorded request must be a GET of the feed path asking for JSON, with a
  // user agent that carries the installed version 1.16.34.
  for (const auto& request : feed.received()) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, "/desktop/stable/latest.json");
    ASSERT_TRUE(request.header("user-agent"));
    EXPECT_EQ(*request.header("user-agent"), "Lumaro-Updater/1.16.34");
    EXPECT_EQ(*request.header("accept"), "application/json");
  }
}

TEST_F(UpdaterTest, AnUnreachableHostFailsUnlessAFurtherAddressAnswers) {
  feed.publish(200, release_document("1.16.35", feed.archive_url(), "c2ln").dump());
  // closed_port gives a loopback port where nothing listens, so this address never answers.
  std::string unreachable = "http://127.0.0.1:" + std::to_string(closed_port()) + "/desktop/stable/latest.json";
  std::string error = error_of([&] { updater(unreachable).check(); });
  // rfind(prefix, 0) == 0 checks only that the error starts with the prefix, leaving the reason
  // after the colon unchecked.
  EXPECT_EQ(error.rfind("The update feed could not be fetched from " + unreachable + ": ", 0), 0u) << error;

  // With the unreachable address first and the working feed second, check must go on to the next
  // endpoint and return its release.
  auto settings_with_two = settings(unreachable, key);
  settings_with_two.endpoints.push_back(feed.feed_url());
  auto release = Updater(settings_with_two, options(installed.path())).check();
  ASSERT_TRUE(release);
  EXPECT_EQ(release->version, "1.16.35");
}

// HTTPS is allowed for any host and plain HTTP only for loopback; 127.0.0.1.example.com shows the
// host must be loopback, not merely start with a loopback address.
TEST_F(UpdaterTest, PlainHttpReachesOnlyThisMachine) {
  struct Case {
    const char* url;
    bool allowed;
  };
  const Case cases[] = {
      {"https://updates.lumaro.app/desktop/stable/latest.json", true},
      {"http://127.0.0.1:8080/latest.json", true},
      {"http://localhost/latest.json", true},
      {"http://[::1]:80/latest.json", true},
      {"http://updates.lumaro.app/latest.json", false},
      {"http://127.0.0.1.example.com/latest.json", false},
      {"ftp://updates.lumaro.app/latest.json", false},
      {"file:///etc/passwd", false},
      {"not an address", false},
  };
  for (const auto& c : cases) EXPECT_EQ(fw::updater::transport_allowed(c.url), c.allowed) << c.url;
  // The same rule surfaces as the error of a check against a non-loopback HTTP feed.
  EXPECT_EQ(error_of([&] { updater("http://updates.lumaro.app/latest.json").check(); }),
            "The update feed address http://updates.lumaro.app/latest.json is not an HTTPS address.");
}

TEST_F(UpdaterTest, TheArchiveIsDownloadedAsBytesOrFailsWithTheStatus) {
  Release release = publish("1.16.35", kComment + "1.16.35");
  // The downloaded bytes must equal a fresh build of the same archive, which relies on tar_gz
  // giving the same bytes for the same entries.
  EXPECT_EQ(updater().download(release), tar_gz(application("1.16.35")));
  // publish only sets up the server, so the single recorded request is the download itself.
  auto requests = feed.received();
  ASSERT_EQ(requests.size(), 1u);
  // The archive request asks for octet-stream, where the feed request asks for JSON.
  EXPECT_EQ(*requests[0].header("accept"), "application/octet-stream");
  EXPECT_EQ(*requests[0].header("user-agent"), "Lumaro-Updater/1.16.34");

  // Changing only the archive's status makes the next download fail with it while the release
  // stays the same.
  feed.set_archive(404, "gone");
  EXPECT_EQ(error_of([&] { updater().download(release); }), "Download request failed with status: 404");
}

TEST_F(UpdaterTest, OnlyAnArchiveSignedByTheKeyForTheAnnouncedVersionPasses) {
  std::string archive = tar_gz(application("1.16.35"));
  // A second key in its own folder signs with a key the updater was not given.
  SigningKey other_key(root() / "keys" / "other");
  // The signature file with its trusted comment changed after signing.
  auto edited_comment = [&] {
    auto signature = fw::updater::parse_encoded_signature(key.sign(archive, kComment + "1.16.30"));
    signature.trusted_comment = kComment + "1.16.35";
    return base64(fw::updater::format_signature(signature));
  };
  struct Case {
    const char* name;
    std::string signature;
    std::string archive;
    std::string error;
    // True unless a case sets it; only "no version, not required" turns it off.
    bool require_signed_version = true;
  };
  // Cases differ in the legacy flag of sign, a byte added at the end or start of the archive, the
  // signing key, and the version in the trusted comment.
  const Case cases[] = {
      {"prehashed", key.sign(archive, kComment + "1.16.35"), archive, ""},
      {"legacy", key.sign(archive, kComment + "1.16.35", true), archive, ""},
      {"tampered archive", key.sign(archive, kComment + "1.16.35"), archive + "x",
       "The downloaded update does not match its signature."},
      {"tampered legacy archive", key.sign(archive, kComment + "1.16.35", true), "x" + archive,
       "The downloaded update does not match its signature."},
      {"another key", other_key.sign(archive, kComment + "1.16.35"), archive, "The update was signed with another key"},
      {"edited trusted comment", edited_comment(), archive,
       "The trusted comment of the update signature does not match its signature."},
      {"no version", key.sign(archive, "timestamp:1700000000\tfile:lumaro-linux-x86_64.tar.gz"), archive,
       fw::updater::kUnsignedVersion},
      {"no version, not required", key.sign(archive, "timestamp:1700000000"), archive, "", false},
      {"another version", key.sign(archive, kComment + "0.0.1"), archive,
       "The update signature was made for version 0.0.1, but the update feed announces version 1.16.35. The update "
       "feed may have been tampered with; the update was not installed."},
      {"not Base64", "***", archive, "The update signature is not valid Base64."},
  };
  // Each case builds its own settings and updater, so require_signed_version never carries over
  // between cases.
  for (const auto& c : cases) {
    auto s = settings(feed.feed_url(), key);
    s.require_signed_version = c.require_signed_version;
    Release release{"1.16.35", "", "", feed.archive_url(), c.signature};
    std::string error = error_of([&] { Updater(s, options(installed.path())).verify(release, c.archive); });
    // Errors are matched on their start only, so "another key" passes whatever detail follows
    // "key".
    if (c.error.empty()) {
      EXPECT_EQ(error, "") << c.name;
    } else {
      EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.name << ": " << error;
    }
  }
}

// Each failure here comes from constructing the updater; the empty request list at the end shows
// none of them reached the feed.
TEST_F(UpdaterTest, UnusableSettingsFailBeforeAnythingIsAsked) {
  auto no_address = settings(feed.feed_url(), key);
  no_address.endpoints.clear();
  auto bad_key = settings(feed.feed_url(), key);
  // Base64 text the constructor must reject as a Minisign public key.
  bad_key.pubkey = "bm90IGEga2V5";
  auto unknown_folder = options(installed.path());
  unknown_folder.install_folder.clear();
  EXPECT_EQ(error_of([&] { Updater(no_address, options(installed.path())); }), "No update feed address is configured.");
  EXPECT_EQ(error_of([&] { Updater(bad_key, options(installed.path())); }),
            "The update public key built into this application is not a valid Minisign public key.");
  EXPECT_EQ(error_of([&] { Updater(settings(feed.feed_url(), key), unknown_folder); }),
            "The folder the application is installed in is not known.");
  EXPECT_TRUE(feed.received().empty());
}

}  // namespace
