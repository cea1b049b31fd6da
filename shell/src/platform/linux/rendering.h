#pragma once

#include <string_view>

namespace lumaro::linux_shell {

enum class Rendering { Accelerated, Software };

// What decides between the toolkit's and the web engine's GPU paths and their
// plain software paths. `LUMARO_RENDERING` ("software" or "hardware") forces
// either; otherwise a machine without a usable render node, or with OpenGL
// forced to software, renders in software.
struct RenderingFacts {
  std::string_view forced;              // LUMARO_RENDERING, empty when unset
  std::string_view gl_always_software;  // LIBGL_ALWAYS_SOFTWARE, empty when unset
  bool render_node_usable = false;      // a /dev/dri/renderD* this process may open
};

Rendering choose_rendering(const RenderingFacts& facts);

// Reads the facts of this machine and process (a few system calls).
RenderingFacts rendering_facts();

// Under software rendering, GL through llvmpipe only costs time and memory, so
// GTK draws with cairo and WebKit paints without compositing, and neither opens
// a GL display in the app process. Call before the toolkit starts; a setting
// the user made in the environment is kept.
void apply_rendering(Rendering rendering);

}  // namespace lumaro::linux_shell
