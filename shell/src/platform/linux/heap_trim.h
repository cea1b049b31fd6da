#pragma once

namespace lumaro::linux_shell {

// Serving the page's assets decompresses each into a buffer of its own and
// copies it once more for the engine, dozens at once while the workspace's
// code loads. glibc keeps freed heap pages for reuse, so after such a burst
// the app process would hold about 10 MiB it no longer needs for the rest of
// the run. Call after each piece of such work, on the main loop: once the
// work has been quiet for a second, the free pages go back to the system.
// A lower fixed mmap threshold would return them at once, but it makes every
// large buffer of the bridge's streams a fresh mapping that faults in page by
// page, and halves their throughput.
void trim_heap_when_quiet();

}  // namespace lumaro::linux_shell
