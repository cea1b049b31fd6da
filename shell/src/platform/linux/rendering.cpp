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

// Nothing draws with OpenGL on this path, yet three things would open a GL or
// EGL display in the app process, and Mesa then loads llvmpipe with LLVM
// (about 20 MiB, most of it LLVM's relocated data, private to each process):
// GTK 4.8 prepares GL whenever it opens an X11 display, whichever renderer
// draws; and WebKit, as it starts a web process, asks an EGL display whether
// its DMA-BUF renderer can work and which DRM render node the web process is to
// use. The DMA-BUF renderer only serves compositing, which is off here. A
// render node named in advance spares the second question; a file that is no
// render node names none, and without the DMA-BUF renderer nothing opens it.
void keep_opengl_unloaded() {
  setenv("GDK_DEBUG", "gl-disable", /*overwrite=*/0);
  setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", /*overwrite=*/0);
  setenv("WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null", /*overwrite=*/0);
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
  // Without compositing the web process paints the page into shared memory
  // with the CPU and GTK draws that with cairo: no llvmpipe pass per frame, a
  // faster first paint and a lighter web process.
  //
  // WebKitGTK 2.50 has one fault on this path. A WebDriver screenshot (and
  // anything else that waits for WebPageProxy::callAfterNextPresentationUpdate)
  // asks the web process to answer after its next paint. Without a layer tree,
  // DrawingAreaCoordinatedGraphics::dispatchAfterEnsuringDrawing only schedules
  // a display; display() returns early when nothing is dirty, and only a
  // display that painted something sends the waiting answers. So on a page that
  // has stopped changing the answer never comes and the screenshot hangs
  // (later WebKit marks the whole page dirty there). The shell cannot step in:
  // WebKitAutomationSession tells it nothing about a screenshot, and a resize
  // repaints without sending those answers. So the end-to-end tests'
  // WebDriver client keeps a one-pixel transparent mark changing on every
  // animation frame while a screenshot is taken, which gives that display
  // something to paint; the app itself renders exactly as users see it.
  //
  // The environment switch rather than the settings' hardware-acceleration
  // policy "never": the setting left the web process about 8 MiB heavier. The
  // WebKitGTK 6 API has no "on demand" policy any more.
  setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", /*overwrite=*/0);
  keep_opengl_unloaded();
}

}  // namespace lumaro::linux_shell
