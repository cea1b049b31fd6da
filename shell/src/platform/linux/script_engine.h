#pragma once

namespace lumaro::linux_shell {

// JavaScriptCore's optimising compilers (DFG and FTL) keep the code they
// compile for the life of the web process: a session of opening and closing
// panels, tool surfaces and files grows the web process by tens of MiB that
// never come back. The interpreter and the baseline JIT are enough for the
// app's pages (no slower in its benchmarks), so the web processes run without
// the optimising tiers. Call before the web context starts: the engine's
// processes inherit this environment. A `JSC_useDFGJIT` the user set is kept.
void limit_script_compilers();

}  // namespace lumaro::linux_shell
