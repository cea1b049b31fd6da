// What the update tests are built from: a private home, a real signing key
// used through the minisign program, gzip tar archives made entry by entry,
// a loopback update feed and test install folders.
#pragma once

#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "framework/updater/updater.h"
#include "loopback_http_server.h"

namespace update_testing {

namespace fs = std::filesystem;

// The private home of this test program; HOME, the XDG folders and TMPDIR
// point into it.
fs::path root();
// This test program, which also serves as the privileged install step.
fs::path self();
// The environment variable that hands the privileged step the test's public key.
inline constexpr const char* kElevatedKeyVariable = "LUMARO_TEST_ELEVATED_PUBKEY";

std::string read_file(const fs::path& path);
void write_file(const fs::path& path, const std::string& text,
                fs::perms mode = fs::perms::owner_read | fs::perms::owner_write);

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + the signal
  std::string output;
};
// Runs a program with argv only, standard input empty, output collected.
ProgramRun run_program(const std::vector<std::string>& argv);

// A Minisign key pair made by the minisign program, without a password.
class SigningKey {
 public:
  explicit SigningKey(const fs::path& folder);
  // The public key as the application carries it: Base64 of the key file.
  const std::string& pubkey() const { return pubkey_; }
  // Base64 of the signature file of `data`, as the update feed carries it.
  std::string sign(const std::string& data, const std::string& trusted_comment, bool legacy = false) const;

 private:
  fs::path folder_;
  std::string pubkey_;
};

// One member of a test archive.
struct Entry {
  enum Kind { File, Folder, Symlink, Hardlink, Fifo } kind = File;
  std::string path;
  std::string data;  // the file's bytes, or the link's target
  unsigned mode = 0644;
};
std::string tar_gz(const std::vector<Entry>& entries);
// An application folder "lumaro-<version>/" with the program "lumaro" and "VERSION".
std::vector<Entry> application(const std::string& version);

// The feed's document for a release with the entry "linux-x86_64".
nlohmann::json release_document(const std::string& version, const std::string& url, const std::string& signature);

// The update host on loopback: the feed and one archive, both replaceable.
class FeedServer {
 public:
  FeedServer();
  void publish(int status, std::string document);
  void set_archive(int status, std::string bytes);
  std::string feed_url() const { return server_.origin() + "/desktop/stable/latest.json"; }
  std::string archive_url() const { return server_.origin() + "/desktop/stable/lumaro-linux-x86_64.tar.gz"; }
  std::vector<testing_http::Request> received() const { return server_.received(); }
  std::size_t archive_requests() const;

 private:
  void answer(const testing_http::Request& request, testing_http::Connection& connection);

  mutable std::mutex mutex_;
  int feed_status_ = 204;
  std::string document_;
  int archive_status_ = 404;
  std::string archive_;
  testing_http::LoopbackServer server_;
};

// A test install folder "<private home>/opt-<n>/lumaro" holding version 1.16.34.
class InstallFolder {
 public:
  InstallFolder();
  const fs::path& path() const { return path_; }
  fs::path parent() const { return path_.parent_path(); }
  // Relative paths of everything in the folder, with "VERSION" content.
  std::set<std::string> tree() const;
  std::string version() const { return read_file(path_ / "VERSION"); }
  std::set<std::string> parent_entries() const;

 private:
  fs::path path_;
};

// Settings for the given feed and key, and options that work on the install
// folder and refuse to restart.
fw::updater::Settings settings(const std::string& endpoint, const SigningKey& key);
fw::updater::Options options(const fs::path& install_folder);

// A port on loopback where nothing listens.
int closed_port();

}  // namespace update_testing
