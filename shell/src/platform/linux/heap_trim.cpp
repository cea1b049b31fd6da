#include "platform/linux/heap_trim.h"

#include <glib.h>
#include <malloc.h>

namespace lumaro::linux_shell {

namespace {

constexpr guint kQuietMilliseconds = 1000;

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

}  // namespace

void trim_heap_when_quiet() {
  last_work_us = g_get_monotonic_time();
  if (pending_check == 0) pending_check = g_timeout_add(kQuietMilliseconds, check_quiet, nullptr);
}

}  // namespace lumaro::linux_shell
