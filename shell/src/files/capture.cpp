/*
 * Names, reads and collects the screenshot file an external capture program leaves behind.
 * collect_capture checks the output path, reads it with read_file, deletes it, and turns a missing
 * file into no picture or the refusal text, depending on how the program exited.
 */
#include "files/capture.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumaro::files {

Result<std::string> capture_file_name(std::chrono::system_clock::time_point now) {
  const auto since = now.time_since_epoch();
  // A negative count means a time before the epoch. For example, 1.5 s after the epoch gives
  // capture-1500000000.png.
  if (since.count() < 0) return Result<std::string>::failure("second time provided was later than self");
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
  return "capture-" + std::to_string(nanoseconds) + ".png";
}

Result<std::vector<std::uint8_t>> read_file(const std::filesystem::path& path) {
  using R = Result<std::vector<std::uint8_t>>;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return R::failure(std::strerror(errno));
  std::vector<std::uint8_t> bytes;
  struct stat info {};
  // The size only reserves memory; the loop reads to end of file, so the whole file is read even
  // if it changed size.
  if (::fstat(fd, &info) == 0 && info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t buffer[65536];
  while (true) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int error = errno;
      ::close(fd);
      return R::failure(std::strerror(error));
    }
    bytes.insert(bytes.end(), buffer, buffer + n);
  }
  ::close(fd);
  return bytes;
}

Result<Picture> collect_capture(const std::filesystem::path& output, bool exited_successfully) {
  std::error_code error;
  // symlink_status does not follow links, so a dangling link counts as present and its read fails.
  if (!std::filesystem::exists(std::filesystem::symlink_status(output, error))) {
    if (!exited_successfully) return Result<Picture>::failure(kCaptureRefused);
    return Picture{};
  }
  auto bytes = read_file(output);
  std::filesystem::remove(output, error);  // a failure to delete is not the caller's concern
  if (!bytes) return Result<Picture>::failure(bytes.error());
  return Picture{std::move(bytes).value()};
}

}  // namespace lumaro::files
