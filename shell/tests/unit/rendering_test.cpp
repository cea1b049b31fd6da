/*
 * Tests choose_rendering, which picks software or accelerated rendering from RenderingFacts, and
 * apply_rendering, which sets environment switches for the software path. switches_after unsets
 * the switches, sets the user's values, applies, reads the switches back and unsets them again.
 * Each call therefore starts and ends with those variables absent, and cases do not leak into one
 * another.
 */
#include "platform/linux/rendering.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace lumaro::linux_shell {
namespace {

// As the case names describe, the facts are a forced mode, an OpenGL software switch and whether a
// usable render node exists. A forced "software" or "hardware" overrides everything else.
// Otherwise "1" selects software, and "0" or empty defers to the render node. An unknown forced
// value is ignored.
TEST(Rendering, SoftwareOnlyWithoutAUsableGpuOrWhenForced) {
  struct Case {
    const char* name;
    RenderingFacts facts;
    Rendering expected;
  };
  const Case cases[] = {
      {"a usable render node", {"", "", true}, Rendering::Accelerated},
      {"no render node", {"", "", false}, Rendering::Software},
      {"OpenGL forced to software", {"", "1", true}, Rendering::Software},
      {"OpenGL software switch turned off", {"", "0", true}, Rendering::Accelerated},
      {"forced software despite a GPU", {"software", "", true}, Rendering::Software},
      {"forced hardware without a render node", {"hardware", "1", false}, Rendering::Accelerated},
      {"an unknown forced value is ignored", {"fast", "", false}, Rendering::Software},
  };
  for (const auto& c : cases) EXPECT_EQ(choose_rendering(c.facts), c.expected) << c.name;
}

// The switches the software path sets, with the value it sets.
const std::map<std::string, std::string> kSoftwareSwitches = {
    {"GSK_RENDERER", "cairo"},
    {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"},
    {"GDK_DEBUG", "gl-disable"},
    {"WEBKIT_DISABLE_DMABUF_RENDERER", "1"},
    {"WEBKIT_WEB_RENDER_DEVICE_FILE", "/dev/null"},
};

std::map<std::string, std::string> switches_after(Rendering rendering, const std::map<std::string, std::string>& user) {
  for (const auto& [name, value] : kSoftwareSwitches) unsetenv(name.c_str());
  for (const auto& [name, value] : user) setenv(name.c_str(), value.c_str(), 1);
  apply_rendering(rendering);
  std::map<std::string, std::string> set;
  for (const auto& [name, value] : kSoftwareSwitches) {
    if (const char* now = std::getenv(name.c_str())) set[name] = now;
    unsetenv(name.c_str());
  }
  return set;
}

// The software path sets all five switches, and the accelerated path sets none. Values already set
// by the user survive, and the remaining switches are still filled in.
TEST(Rendering, SwitchesOnlyOnTheSoftwarePathAndNeverOverTheUsers) {
  EXPECT_EQ(switches_after(Rendering::Software, {}), kSoftwareSwitches);
  EXPECT_TRUE(switches_after(Rendering::Accelerated, {}).empty());

  auto expected = kSoftwareSwitches;
  expected["GDK_DEBUG"] = "misc";
  expected["WEBKIT_DISABLE_DMABUF_RENDERER"] = "0";
  EXPECT_EQ(switches_after(Rendering::Software, {{"GDK_DEBUG", "misc"}, {"WEBKIT_DISABLE_DMABUF_RENDERER", "0"}}),
            expected);
}

}  // namespace
}  // namespace lumaro::linux_shell
