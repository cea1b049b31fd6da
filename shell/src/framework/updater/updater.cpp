/*
 * Carries out one self-update: check asks the feed addresses in order for a release above the
 * running version, download brings the archive into memory, verify checks its signature and signed
 * version, install swaps the unpacked folder in, and restart runs the new program. The constructor
 * refuses settings that cannot work, so later steps rely on a parsed key, a valid running version
 * and a known install folder.
 */
#include "framework/updater/updater.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

#include "framework/updater/archive.h"
#include "framework/updater/http.h"
#include "framework/updater/semver.h"

namespace fw::updater {
namespace fs = std::filesystem;
namespace {

bool success(long status) { return status >= 200 && status < 300; }

// mkdtemp replaces XXXXXX with a unique name and makes the folder accessible only to its owner, so
// the pattern becomes the folder's path; /tmp serves when no temporary directory is known.
fs::path private_temporary_folder(const std::string& name) {
  std::error_code error;
  fs::path base = fs::temp_directory_path(error);
  if (error) base = "/tmp";
  std::string pattern = (base / ("." + name + "-update-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw UpdateError("No temporary folder for the update could be made: " + std::string(std::strerror(errno)) + ".");
  }
  return pattern;
}

void write_private_file(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw UpdateError("The update could not be handed over: " + path.string() + " could not be written.");
}

// Unpacks into a new folder inside `staging`; the staging folder goes when
// that fails.
fs::path unpack_into(std::string_view archive, const fs::path& staging, const std::string& executable) {
  std::error_code ignored;
  try {
    fs::path unpacked = staging / "unpacked";
    fs::create_directory(unpacked);
    return unpack(archive, unpacked, executable);
  } catch (...) {
    fs::remove_all(staging, ignored);
    throw;
  }
}

}  // namespace

Options Options::for_running_program(const std::string& name, const std::string& version,
                                     std::vector<std::string> arguments) {
  Options options;
  options.current_version = version;
  options.user_agent = name + "-Updater/" + version;
  std::error_code error;
  // When /proc/self/exe cannot be read, the folder and executable stay empty and the constructor
  // refuses them.
  fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (!error) {
    options.install_folder = program.parent_path();
    options.executable = program.filename().string();
    options.helper = program;
  }
  options.arguments = std::move(arguments);
  return options;
}

Updater::Updater(Settings settings, Options options) : settings_(std::move(settings)), options_(std::move(options)) {
  if (settings_.endpoints.empty()) throw UpdateError("No update feed address is configured.");
  key_ = parse_public_key(settings_.pubkey);
  if (!parse_version(options_.current_version)) {
    throw UpdateError("The running version \"" + options_.current_version + "\" is not a semantic version.");
  }
  if (options_.install_folder.empty() || options_.executable.empty()) {
    throw UpdateError("The folder the application is installed in is not known.");
  }
}

std::optional<Release> Updater::check() const {
  auto current = parse_version(options_.current_version);
  std::optional<UpdateError> last;
  for (const auto& endpoint : settings_.endpoints) {
    try {
      HttpAnswer answer =
          http_get({endpoint, "application/json", options_.user_agent, options_.proxy_for, kFeedLimit, "update feed"});
      // 204 means no update and ends the search without asking the remaining addresses.
      if (answer.status == 204) return std::nullopt;
      if (!success(answer.status)) {
        throw UpdateError("Update feed request failed with status: " + std::to_string(answer.status));
      }
      Release release = parse_release(answer.body, options_.target);
      // With 1.2.0 running, a feed announcing 1.2.0 or 1.2.0-rc.1 gives nothing, while 1.2.1 gives
      // the release.
      if (compare_precedence(*parse_version(release.version), *current) <= 0) return std::nullopt;
      return release;
    } catch (const UpdateError& error) {
      last = error;  // the next address may answer
    }
  }
  // The constructor refuses an empty address list and each failed address sets `last`, so here it
  // holds the final address's error.
  throw *last;
}

std::string Updater::download(const Release& release) const {
  HttpAnswer answer = http_get(
      {release.url, "application/octet-stream", options_.user_agent, options_.proxy_for, kArchiveLimit, "update"});
  if (!success(answer.status)) {
    throw UpdateError("Download request failed with status: " + std::to_string(answer.status));
  }
  return std::move(answer.body);
}

void Updater::verify(const Release& release, std::string_view archive) const {
  Signature signature = parse_encoded_signature(release.signature);
  fw::updater::verify(key_, signature, archive);
  if (settings_.require_signed_version) require_signed_version(signature.trusted_comment, release.version);
}

void Updater::install(std::string_view archive, const Release& release) const {
  const fs::path& installed = options_.install_folder;
  std::error_code error;
  // symlink_status does not follow links, so a link in place of the install folder counts as not
  // found.
  if (!fs::is_directory(fs::symlink_status(installed, error))) {
    throw UpdateError("The installed application was not found at " + installed.string() + ".");
  }
  // Unless the options fix the choice, rights are needed only when access to the parent fails with
  // EACCES; other failures, such as a missing parent, keep the unprivileged path.
  bool privileged =
      options_.privileged.value_or(::access(installed.parent_path().c_str(), W_OK | X_OK) != 0 && errno == EACCES);
  if (!privileged) {
    // Staging beside the install folder keeps the unpacked copy on the same file system, which
    // renames require.
    fs::path staging = make_staging_folder(installed);
    fs::path incoming = unpack_into(archive, staging, options_.executable);
    install_unpacked(incoming, installed, staging, options_.moves);
    return;
  }
  // The user may not write there: hand the archive and its signature to the
  // program run with administrator rights, which checks them itself before it
  // unpacks and swaps (a file of the user's may change after this check).
  fs::path staging = private_temporary_folder(options_.executable);
  // Every failure from here removes the temporary folder and the handed-over files before
  // rethrowing; on success the folder is removed once the helper has returned.
  try {
    ElevatedInstall what{staging / "update.tar.gz", staging / "update.minisig", release.version, installed};
    write_private_file(what.archive, archive);
    write_private_file(what.signature, release.signature);
    install_elevated(options_.elevator, options_.helper, what);
  } catch (...) {
    fs::remove_all(staging, error);
    throw;
  }
  fs::remove_all(staging, error);
}

std::optional<std::string> Updater::restart() const {
  // The new version starts from the same folder and file name, with the arguments this process was
  // started with.
  return options_.restart(options_.install_folder / options_.executable, options_.arguments);
}

}  // namespace fw::updater
