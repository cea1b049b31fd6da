#include "platform/linux/heap_trim.h"

#include <glib.h>
#include <malloc.h>

namespace lumaro::linux_shell {

namespace {

constexpr guint kQuietMilliseconds = 1000;
// glibc's largest mmap threshold; only buffers larger than this are mappings of their own.
constexpr int kMmapThresholdBytes = 32 * 1024 * 1024;
// Free memory at the heap's top is handed back during work only beyond this.
constexpr int kTrimThresholdBytes = 128 * 1024 * 1024;

// Main loop only: the time of the latest burst's work and the pending check.
gint64 last_work_us = 0;
guint pending_check = 0;

gboolean check_quiet(gpointer) {
  const gint64 quiet_for_ms = (g_get_monotonic_time() - last_work_us) / 1000;
  if (quiet_for_ms < kQuietMilliseconds) {
    pending_check = g_timeout_add(kQuietMilliseconds - static_cast<guint>(quiet_for_ms), check_quiet, nullptr);
    return G_SOURCE_REMOVE;
  }
  pending_check = 0;
  malloc_trim(0);
  return G_SOURCE_REMOVE;
}

void on_after_paint(GdkFrameClock*, gpointer) { trim_heap_when_quiet(); }

void on_realized(GtkWidget* window, gpointer) {
  g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(on_after_paint), nullptr);
}

}  // namespace

void keep_freed_heap_for_reuse() {
  mallopt(M_MMAP_THRESHOLD, kMmapThresholdBytes);
  mallopt(M_TRIM_THRESHOLD, kTrimThresholdBytes);
}

void trim_heap_when_quiet() {
  last_work_us = g_get_monotonic_time();
  if (pending_check == 0) pending_check = g_timeout_add(kQuietMilliseconds, check_quiet, nullptr);
}

void trim_heap_after_frames(GtkWidget* window) {
  g_signal_connect(window, "realize", G_CALLBACK(on_realized), nullptr);
}

}  // namespace lumaro::linux_shell
