/*
 * Checks that limit_script_compilers sets JSC_useDFGJIT to "false" only when the variable is
 * unset, and leaves any value the user set as it was, even an empty one.
 */
#include "platform/linux/script_engine.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace lumaro::linux_shell {
namespace {

TEST(ScriptEngine, OptimisingCompilersOffUnlessTheUserChose) {
  struct Case {
    const char* name;
    const char* user_value;  // nullptr: unset
    const char* expected;
  };
  const Case cases[] = {
      {"unset", nullptr, "false"},
      {"turned back on by the user", "true", "true"},
      {"set empty by the user", "", ""},
  };
  for (const auto& c : cases) {
    if (c.user_value)
      setenv("JSC_useDFGJIT", c.user_value, 1);
    else
      unsetenv("JSC_useDFGJIT");
    limit_script_compilers();
    const char* value = std::getenv("JSC_useDFGJIT");
    ASSERT_NE(value, nullptr) << c.name;
    EXPECT_EQ(std::string(value), c.expected) << c.name;
  }
  // Unset at the end so the variable does not leak into later tests in the same process.
  unsetenv("JSC_useDFGJIT");
}

}  // namespace
}  // namespace lumaro::linux_shell
