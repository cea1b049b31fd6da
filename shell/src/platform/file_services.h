#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace lumaro::platform {

// How an interactive screen capture ended.
struct CaptureRun {
  // Set when the capture could not be run at all: the system's error text.
  std::optional<std::string> error;
  // The file holding the picture: the requested output path when a capture
  // program ran, or the file the desktop's screenshot service wrote.
  std::filesystem::path picture;
  // Whether the picture's file belongs to the application and goes once read.
  bool temporary = true;
  // Whether the program (or the service) reported success.
  bool succeeded = false;
};

// The desktop's file places and the programs that show or capture files.
class FileServices {
 public:
  virtual ~FileServices() = default;

  // The user's Downloads folder as the desktop's user directories name it;
  // nothing when none is configured. Never created here.
  virtual std::optional<std::filesystem::path> downloads_folder() = 0;
  // The user's cache folder (not yet joined with the application identifier).
  virtual std::optional<std::filesystem::path> cache_folder() = 0;
  // Shows the file selected in the file manager, or else opens its folder.
  // Returns at once; failures are not reported. Main thread.
  virtual void reveal(const std::filesystem::path& file) = 0;
  // Opens the file in the desktop's default viewer for its type and returns
  // at once, with the text of why no viewer started. Main thread.
  virtual std::optional<std::string> open_viewer(const std::filesystem::path& file) = 0;
  // Runs an interactive capture and waits for the user. Blocks; never on the
  // main thread. A capture program writes to `output`.
  virtual CaptureRun capture_screen(const std::filesystem::path& output) = 0;
};

// The services of the Linux desktop session (XDG user directories, D-Bus,
// GIO, the screenshot portal).
std::shared_ptr<FileServices> desktop_file_services();

}  // namespace lumaro::platform
