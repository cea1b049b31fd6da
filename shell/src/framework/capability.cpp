/*
 * A capability applies only to a top-frame caller whose window, webview and origin all match
 * exactly.
 */
#include "framework/capability.h"

namespace fw {

bool Capability::covers(const Caller& caller) const {
  return caller.top_frame && caller.window == window && caller.webview == webview && caller.origin == origin;
}

}  // namespace fw
