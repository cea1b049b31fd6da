/*
 * Prunes a preview folder by age, deleting each non-directory entry whose own modification time is
 * before now minus the preview lifetime.
 */
#include "files/previews.h"

#include <sys/stat.h>

#include <system_error>

namespace lumaro::files {
namespace fs = std::filesystem;

void clear_stale_previews(const fs::path& folder, std::chrono::system_clock::time_point now) {
  const auto limit = now - kPreviewLifetime;
  std::error_code error;
  // An error opening or advancing the iterator ends the scan, so a missing folder deletes nothing.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    std::error_code ignored;
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) continue;
    // The entry's own time, a link's included, rather than what it names.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) continue;
    // Only whole seconds of the time are compared.
    if (std::chrono::system_clock::from_time_t(info.st_mtim.tv_sec) < limit) fs::remove(path, ignored);
  }
}

}  // namespace lumaro::files
