#include "tools/tool_bounds.h"

#include <algorithm>
#include <cmath>

namespace lumaro {

bool bounds_valid(const ToolBounds& b) {
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height) &&
         b.width >= 0 && b.height >= 0;
}

std::optional<ToolBounds> clamp_bounds(const ToolBounds& b, double width, double height) {
  const double left = std::min(std::max(b.x, 0.0), width);
  const double top = std::min(std::max(b.y, 0.0), height);
  const double right = std::min(std::max(b.x + b.width, left), width);
  const double bottom = std::min(std::max(b.y + b.height, top), height);
  if (right - left == 0 || bottom - top == 0) return std::nullopt;
  return ToolBounds{left, top, right - left, bottom - top};
}

std::optional<ToolBounds> bounds_from_json(const nlohmann::json& value) {
  if (!value.is_object()) return std::nullopt;
  ToolBounds bounds;
  for (auto [key, field] :
       {std::pair{"x", &bounds.x}, {"y", &bounds.y}, {"width", &bounds.width}, {"height", &bounds.height}}) {
    if (!value.contains(key) || !value[key].is_number()) return std::nullopt;
    *field = value[key].get<double>();
  }
  return bounds;
}

}  // namespace lumaro
