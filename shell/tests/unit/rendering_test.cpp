#include "platform/linux/rendering.h"

#include <gtest/gtest.h>

namespace lumaro::linux_shell {
namespace {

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

}  // namespace
}  // namespace lumaro::linux_shell
