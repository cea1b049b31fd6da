/*
 * Installs a verified update by swapping the unpacked application folder with the installed one,
 * and launches an elevated helper to do so when administrator rights are needed. replace_folder
 * tries an exchange in one step and falls back to two renames through an aside path;
 * install_unpacked wraps it and clears the staging folder. install_from_switch is the helper's
 * side: it reads the handed archive and signature, verifies them with the built-in public key,
 * then unpacks beside the installed folder and swaps. install_elevated turns the helper's exit
 * status and last stderr line into errors, and exec_program replaces the running process with the
 * new version.
 */
#include "framework/updater/install.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

#include "framework/updater/archive.h"
#include "framework/updater/minisign.h"
#include "framework/updater/updater.h"

extern char** environ;

namespace fw::updater {
namespace fs = std::filesystem;
namespace {

std::string describe(int error) { return std::strerror(error); }

// Exchanging is not possible here, but moving may be.
bool exchange_unsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP || error == EXDEV;
}

// Example: "warn\nfailed: x\n\n" skips the trailing blanks, ends at "x", starts after the newline
// before it and gives "failed: x"; only whitespace gives "".
std::string last_line(const std::string& text) {
  std::size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return {};
  std::size_t start = text.rfind('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace

// Each move returns 0 or errno. RENAME_EXCHANGE swaps two existing paths at once, so the installed
// path is never missing in between.
FolderMoves system_moves() {
  return {
      [](const fs::path& a, const fs::path& b) {
        return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0 ? 0 : errno;
      },
      [](const fs::path& from, const fs::path& to) { return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno; },
  };
}

void replace_folder(const fs::path& incoming, const fs::path& installed, const fs::path& aside,
                    const FolderMoves& moves) {
  // After an exchange the old version sits at incoming, inside staging, and goes when
  // install_unpacked removes staging.
  int error = moves.exchange(incoming, installed);
  if (error == 0) return;
  // Other errors, such as a permission error, stop before anything has moved.
  if (!exchange_unsupported(error)) {
    throw UpdateError("The installed application at " + installed.string() +
                      " could not be replaced: " + describe(error) + ".");
  }
  if ((error = moves.rename(installed, aside)) != 0) {
    throw UpdateError("The installed application at " + installed.string() +
                      " could not be moved aside: " + describe(error) + ".");
  }
  if ((error = moves.rename(incoming, installed)) != 0) {
    // The old version is put back; if that fails too, the message says where it was left.
    if (int back = moves.rename(aside, installed); back != 0) {
      throw UpdateError("The new version could not be moved to " + installed.string() + " (" + describe(error) +
                        "), and the previous version could not be put back (" + describe(back) + "): it was left at " +
                        aside.string() + ".");
    }
    throw UpdateError("The new version could not be moved to " + installed.string() + ": " + describe(error) +
                      ". The installed application was left as it was.");
  }
}

fs::path make_staging_folder(const fs::path& beside) {
  // A hidden sibling in the installed folder's parent, e.g. "/opt/App" gives "/opt/.App.update-"
  // plus six characters that mkdtemp fills in place, so the later moves stay within one parent
  // folder.
  std::string pattern = (beside.parent_path() / ("." + beside.filename().string() + ".update-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw UpdateError("No folder for the update could be made next to " + beside.string() + ": " + describe(errno) +
                      ".");
  }
  return pattern;
}

void install_unpacked(const fs::path& incoming, const fs::path& installed, const fs::path& staging,
                      const FolderMoves& moves) {
  // aside lies inside staging, so removing staging also removes a previous version moved there.
  fs::path aside = staging / "previous";
  std::error_code ignored;
  try {
    replace_folder(incoming, installed, aside, moves);
  } catch (const UpdateError&) {
    // The staging folder goes unless the previous version is still in it.
    if (!fs::exists(fs::symlink_status(aside, ignored))) fs::remove_all(staging, ignored);
    throw;
  }
  // On success staging holds only the old version, at incoming after an exchange or at aside after
  // the renames.
  fs::remove_all(staging, ignored);
}

// A file of the user's read whole, at most `limit` bytes; the text names `what`.
static std::string read_handed_file(const fs::path& path, std::size_t limit, const std::string& what) {
  std::error_code error;
  // symlink_status makes a link count as not a file, so only an absolute path naming a regular
  // file itself is read.
  if (!path.is_absolute() || !fs::is_regular_file(fs::symlink_status(path, error))) {
    throw UpdateError("The " + what + " to install is not a file.");
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes;
  char buffer[65536];
  // gcount covers the last short read; the limit is checked after each chunk, so at most one chunk
  // beyond it is read.
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > limit) throw UpdateError("The " + what + " to install is too large.");
  }
  if (in.bad()) throw UpdateError("The " + what + " to install could not be read.");
  return bytes;
}

// Returns the helper's exit status, 0 or 1, and prints the error on stderr, where install_elevated
// takes its last line. The signature is verified before anything is unpacked.
int install_from_switch(const ElevatedInstall& what, std::string_view pubkey, const std::string& executable) {
  try {
    if (pubkey.empty()) throw UpdateError("This build of the application cannot install updates.");
    std::error_code error;
    if (!what.installed.is_absolute() || !fs::is_directory(fs::symlink_status(what.installed, error))) {
      throw UpdateError("The installed application is not a folder.");
    }
    std::string archive = read_handed_file(what.archive, kArchiveLimit, "update archive");
    Signature signature =
        parse_encoded_signature(read_handed_file(what.signature, kSignatureLimit, "update signature"));
    verify(parse_public_key(pubkey), signature, archive);
    // The signed trusted comment must name the version that was asked for.
    require_signed_version(signature.trusted_comment, what.version);
    fs::path staging = make_staging_folder(what.installed);
    fs::path incoming;
    try {
      incoming = unpack(archive, staging, executable);
    } catch (...) {
      fs::remove_all(staging, error);
      throw;
    }
    install_unpacked(incoming, what.installed, staging, system_moves());
    return 0;
  } catch (const UpdateError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}

void install_elevated(const std::string& elevator, const fs::path& helper, const ElevatedInstall& what) {
  const fs::path& installed = what.installed;
  int pipe[2];
  // O_CLOEXEC keeps both ends out of the child; dup2 below makes a copy of the write end without
  // that flag as the child's stderr.
  if (::pipe2(pipe, O_CLOEXEC) != 0) throw UpdateError("The update could not be installed: " + describe(errno) + ".");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  // The helper gets the install switch followed by the archive, signature, version and installed
  // folder.
  std::vector<std::string> words = {
      elevator,     helper.string(),   kInstallSwitch, what.archive.string(), what.signature.string(),
      what.version, installed.string()};
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  int spawned = ::posix_spawnp(&child, elevator.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  if (spawned != 0) {
    ::close(pipe[0]);
    throw UpdateError("Administrator rights are needed to replace " + installed.string() +
                      ", but they could not be asked for (" + elevator + ": " + describe(spawned) + ").");
  }
  std::string output;
  char buffer[4096];
  // Reads to end of file; appending stops once 64 KiB is held, and the last chunk may pass that by
  // under 4 KiB.
  for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (output.size() < 65536) output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipe[0]);
  int status = 0;
  // Retried on EINTR so the child's status is not lost.
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  // Exit status 126 from the elevator is read as rights that were refused.
  if (WIFEXITED(status) && WEXITSTATUS(status) == 126) {
    throw UpdateError("Administrator rights to replace " + installed.string() + " were not granted.");
  }
  // Otherwise the helper's last stderr line, its UpdateError text, becomes the message.
  std::string text = last_line(output);
  if (!text.empty()) throw UpdateError(text);
  throw UpdateError("Replacing " + installed.string() + " with administrator rights failed (status " +
                    std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)) + ").");
}

std::optional<std::string> exec_program(const fs::path& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> words = {program.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  // Flushes stdio buffers, which execv would otherwise discard.
  std::fflush(nullptr);
  ::execv(program.c_str(), argv.data());
  // Reached only when execv fails, since on success it never returns.
  return "The new version was installed but could not be started (" + describe(errno) +
         "). Open the application again to use it.";
}

}  // namespace fw::updater
