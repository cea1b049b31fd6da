/*
 * Checks, clips and parses tool-surface rectangles. bounds_from_json turns the page's record into
 * ToolBounds, bounds_valid rejects non-finite or negative values, and clamp_bounds keeps the part
 * inside the content area, which callers check for validity first since the clipping arithmetic
 * assumes finite numbers.
 */
#include "tools/tool_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lumaro {

bool bounds_valid(const ToolBounds& b) {
  return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height) &&
         b.width >= 0 && b.height >= 0;
}

std::optional<ToolBounds> clamp_bounds(const ToolBounds& b, double width, double height) {
  const double left = std::min(std::max(b.x, 0.0), width);
  const double top = std::min(std::max(b.y, 0.0), height);
  // Right and bottom are kept at or past left and top, so a rectangle wholly outside collapses to
  // zero size: x -50, width 30 in an 800-wide area gives left 0, right 0 and no result, while x
  // 700, width 200 gives width 100.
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
    // Any missing member rejects the whole record.
    if (!value.contains(key)) return std::nullopt;
    const auto& member = value[key];
    // The page's JSON writes NaN and the infinities as null: a rectangle,
    // but not a valid one.
    if (member.is_null()) {
      *field = std::numeric_limits<double>::quiet_NaN();
      continue;
    }
    // Strings, booleans and other non-numbers reject the record; integers are accepted and read as
    // doubles.
    if (!member.is_number()) return std::nullopt;
    *field = member.get<double>();
  }
  return bounds;
}

}  // namespace lumaro
