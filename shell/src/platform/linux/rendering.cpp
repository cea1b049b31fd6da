#include "platform/linux/rendering.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace lumaro::linux_shell {
namespace {

std::string_view environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string_view(value) : std::string_view();
}

bool render_node_usable() {
  DIR* dri = opendir("/dev/dri");
  if (!dri) return false;
  bool usable = false;
  while (dirent* entry = readdir(dri)) {
    if (std::strncmp(entry->d_name, "renderD", 7) != 0) continue;
    std::string path = std::string("/dev/dri/") + entry->d_name;
    int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      close(fd);
      usable = true;
      break;
    }
  }
  closedir(dri);
  return usable;
}

}  // namespace

Rendering choose_rendering(const RenderingFacts& facts) {
  if (facts.forced == "software") return Rendering::Software;
  if (facts.forced == "hardware") return Rendering::Accelerated;
  bool gl_forced_software = !facts.gl_always_software.empty() && facts.gl_always_software != "0";
  if (gl_forced_software || !facts.render_node_usable) return Rendering::Software;
  return Rendering::Accelerated;
}

RenderingFacts rendering_facts() {
  return {environment("LUMARO_RENDERING"), environment("LIBGL_ALWAYS_SOFTWARE"), render_node_usable()};
}

void apply_rendering(Rendering rendering) {
  if (rendering != Rendering::Software) return;
  setenv("GSK_RENDERER", "cairo", /*overwrite=*/0);
  // WebKit's compositing stays on: without it, WebKitGTK 2.50 never completes
  // a snapshot of a page that has stopped changing, and WebDriver screenshots
  // of the idle window hang.
}

}  // namespace lumaro::linux_shell
