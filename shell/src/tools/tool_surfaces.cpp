#include "tools/tool_surfaces.h"

namespace lumaro {

void ToolSurfaces::clear() {
  std::unordered_map<std::string, Unavailable> pending;
  {
    std::lock_guard lock(mutex_);
    surfaces_.clear();
    pending.swap(pending_);
  }
  for (auto& [token, answer] : pending) answer();
}

void ToolSurfaces::add_pending(const std::string& token, Unavailable answer) {
  std::lock_guard lock(mutex_);
  pending_[token] = std::move(answer);
}

std::size_t ToolSurfaces::surface_count() {
  std::lock_guard lock(mutex_);
  return surfaces_.size();
}

std::size_t ToolSurfaces::pending_count() {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

}  // namespace lumaro
