#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::updater {

// The two renames a folder swap is made of, as system calls: each answers 0
// or the errno value. Tests put failing ones in their place.
struct FolderMoves {
  // Exchanges two paths atomically (renameat2 with RENAME_EXCHANGE).
  std::function<int(const std::filesystem::path&, const std::filesystem::path&)> exchange;
  std::function<int(const std::filesystem::path& from, const std::filesystem::path& to)> rename;
};
FolderMoves system_moves();

// Puts the folder `incoming` in the place of `installed` (both in the same
// parent folder): by exchanging the two where the file system can, else by
// moving the installed one to `aside` and the incoming one in. When that
// fails the installed one goes back; when even that fails the text names
// where it was left. Afterwards the previous version is at `incoming` or at
// `aside`. Throws UpdateError.
void replace_folder(const std::filesystem::path& incoming, const std::filesystem::path& installed,
                    const std::filesystem::path& aside, const FolderMoves& moves);

// replace_folder with `aside` inside `staging`, a folder that then goes
// unless the previous version had to be left in it.
void install_unpacked(const std::filesystem::path& incoming, const std::filesystem::path& installed,
                      const std::filesystem::path& staging, const FolderMoves& moves);

// A new folder next to `beside` (same parent), only the caller's to use.
std::filesystem::path make_staging_folder(const std::filesystem::path& beside);

// The switch that makes the executable install an update and exit:
//   <program> --install-update <archive> <signature> <version> <installed folder>
// It runs with administrator rights (through pkexec) when the user may not
// write where the application is installed.
inline constexpr const char* kInstallSwitch = "--install-update";

// What the privileged side is handed: files the user's process wrote, which
// it trusts no more than any other input.
struct ElevatedInstall {
  std::filesystem::path archive;    // the downloaded archive
  std::filesystem::path signature;  // Base64 of its Minisign signature file
  std::string version;              // the version the feed announced
  std::filesystem::path installed;  // the installed application folder
};

// The privileged side: reads the archive into memory once, verifies it
// against `pubkey` (the build's own key, Base64 of the key file) and the
// signed version, unpacks it next to the installed folder (so that the new
// folder belongs to the administrator) and swaps it in. Nothing the user's
// process unpacked is used, so a file changed after that process checked it
// is refused. Writes the error text to standard error; the exit status.
int install_from_switch(const ElevatedInstall& what, std::string_view pubkey, const std::string& executable);

// Runs the privileged side through `elevator` ("pkexec") with the program
// `helper`: argv only, no shell. Throws UpdateError with the helper's text.
void install_elevated(const std::string& elevator, const std::filesystem::path& helper, const ElevatedInstall& what);

// Replaces this process with `program` and the given arguments (execv). Only
// returns on failure, with its text.
std::optional<std::string> exec_program(const std::filesystem::path& program,
                                        const std::vector<std::string>& arguments);

}  // namespace fw::updater
