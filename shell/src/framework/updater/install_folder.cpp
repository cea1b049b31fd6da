/*
 * Tells whether a folder is one the installer made: a real directory, not a link, holding the
 * program as a regular file and a marker file whose text, read without following links and minus
 * one final line feed, equals the application's identifier. It also gives the user's text for a
 * copy that fails this test.
 */
#include "framework/updater/install_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fw::updater {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMarkerLimit = 4096;

bool is_real(const fs::path& path, mode_t type) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == type;
}

// The marker's text without its final line break; nothing readable gives "".
std::string marker_text(const fs::path& marker) {
  int fd = ::open(marker.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return {};
  std::string text(kMarkerLimit, '\0');
  ssize_t n = ::read(fd, text.data(), text.size());
  ::close(fd);
  text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

// An empty identifier is refused first, because an unreadable marker also reads as empty and would
// otherwise match.
bool is_install_folder(const fs::path& folder, const std::string& executable, const std::string& identifier) {
  const fs::path marker = folder / kInstallMarker;
  return !identifier.empty() && is_real(folder, S_IFDIR) && is_real(folder / executable, S_IFREG) &&
         is_real(marker, S_IFREG) && marker_text(marker) == identifier;
}

std::string not_installed_text(const std::string& name) {
  return "This copy of " + name + " was not installed by its installer, so it cannot update itself.";
}

}  // namespace fw::updater
