#pragma once

#include <nlohmann/json.hpp>
#include <optional>

namespace lumaro {

// A tool surface's rectangle in the main webview's CSS pixels.
struct ToolBounds {
  double x = 0, y = 0, width = 0, height = 0;
};

inline constexpr const char* kInvalidBounds = "The interactive tool has invalid bounds";

// Finite coordinates and sizes that are not negative.
bool bounds_valid(const ToolBounds& bounds);

// The part of the rectangle inside a W by H area; nothing when it is empty.
std::optional<ToolBounds> clamp_bounds(const ToolBounds& bounds, double width, double height);

// The record as the page sends it; nothing when a member is missing or not a
// number. A null member (a non-finite number in the page) reads as NaN.
std::optional<ToolBounds> bounds_from_json(const nlohmann::json& value);

}  // namespace lumaro
