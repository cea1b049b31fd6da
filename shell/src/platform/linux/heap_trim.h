#pragma once

#include <gtk/gtk.h>

namespace lumaro::linux_shell {

// Every frame of the page makes the engine and the toolkit allocate and free
// buffers the size of the view (a few MiB each). With glibc's defaults each
// one is a fresh mapping, or heap pages handed back at once, so every frame
// faults its buffers in page by page: that was two thirds of the app's CPU
// while a reply streamed. Call once at start, before any thread exists: large
// buffers then come from the heap and freed pages stay for reuse. What stays
// is handed back by the trims below.
void keep_freed_heap_for_reuse();

// Once the work has been quiet for a second, hands the heap's free pages back
// to the system. Call after each piece of work that frees much (serving the
// page's assets, a burst of frames), on the main loop.
void trim_heap_when_quiet();

// Trims the heap once a window has stopped drawing for a second.
void trim_heap_after_frames(GtkWidget* window);

}  // namespace lumaro::linux_shell
