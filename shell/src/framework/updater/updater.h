#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/updater/feed.h"
#include "framework/updater/install.h"
#include "framework/updater/minisign.h"

namespace fw::updater {

// The build-time settings of the self-update service.
struct Settings {
  std::vector<std::string> endpoints;  // the feed addresses, tried in order
  std::string pubkey;                  // Base64 of a Minisign public key file
  bool require_signed_version = true;  // the trusted comment must name the announced version
};

// The release's target in the feed's "platforms".
inline constexpr const char* kTarget = "linux-x86_64";

// Where the service works, and the system programs it uses. Tests change
// these; the application takes `for_running_program`.
struct Options {
  std::string name;        // the product's name, for the user's texts
  std::string identifier;  // the application's identifier, the install marker's text
  std::string current_version;
  std::string user_agent;
  std::string target = kTarget;
  std::filesystem::path install_folder;  // the folder the program lives in
  std::string executable;                // the program's file name in it
  std::vector<std::string> arguments;    // given again to the new version
  std::function<std::string(const std::string&)> proxy_for;
  // Privileged moves: `elevator` runs `helper` with kInstallSwitch.
  std::string elevator = "pkexec";
  std::filesystem::path helper;
  // Whether moves need administrator rights; by default, when the user may
  // not write to the install folder's parent.
  std::optional<bool> privileged;
  FolderMoves moves = system_moves();
  // Replaces the process with the new version; only returns on failure, with
  // its text (a stand-in returns nothing to say the process would be gone).
  std::function<std::optional<std::string>(const std::filesystem::path&, const std::vector<std::string>&)> restart =
      exec_program;

  // The running program: its folder and file name, its product name,
  // identifier and version (for the user agent "<name>-Updater/<version>")
  // and the arguments it was started with (without the program name).
  static Options for_running_program(const std::string& name, const std::string& identifier, const std::string& version,
                                     std::vector<std::string> arguments);
};

inline constexpr std::size_t kFeedLimit = 1024 * 1024;
inline constexpr std::size_t kArchiveLimit = 512 * 1024 * 1024;
inline constexpr std::size_t kSignatureLimit = 64 * 1024;

// One use of the self-update service: ask the feed, download, verify,
// install, restart. Every step runs on the calling thread and throws
// UpdateError with the text for the user.
class Updater {
 public:
  Updater(Settings settings, Options options);

  // The release when the feed announces a version above the running one;
  // nothing for "no content" (204) or a version not above it.
  std::optional<Release> check() const;
  // Why this copy cannot be updated: it does not run from an install folder
  // of its own (one that carries the install marker); nothing when it can.
  std::optional<std::string> cannot_install() const;
  // The archive, in memory.
  std::string download(const Release& release) const;
  // The signature by the built-in key over the archive and, when required,
  // the version named in its trusted comment.
  void verify(const Release& release, std::string_view archive) const;
  // Unpacks the archive and puts it in the place of the install folder,
  // only when that is an install folder of its own (`cannot_install`). Where that needs administrator rights, the
  // privileged step is handed the archive with the release's signature and version and verifies them again.
  void install(std::string_view archive, const Release& release) const;
  // Starts the installed program in place of this process; the failure text.
  std::optional<std::string> restart() const;

  const Options& options() const { return options_; }

 private:
  Settings settings_;
  Options options_;
  PublicKey key_;
};

// The service as application state: its settings, from which each check
// makes its updater.
class Service {
 public:
  Service(Settings settings, Options options) : settings_(std::move(settings)), options_(std::move(options)) {}
  // Throws UpdateError when the settings cannot work (no address, a bad key).
  Updater updater() const { return Updater(settings_, options_); }

 private:
  Settings settings_;
  Options options_;
};

}  // namespace fw::updater
