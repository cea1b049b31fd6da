#include "platform/linux/script_engine.h"

#include <cstdlib>

namespace lumaro::linux_shell {

void limit_script_compilers() {
  // Turning off the DFG tier turns off the FTL tier above it as well.
  setenv("JSC_useDFGJIT", "false", /*overwrite=*/0);
}

}  // namespace lumaro::linux_shell
