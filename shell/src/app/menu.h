#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/app.h"
#include "framework/shell_config.h"

namespace lumaro::menu {

std::vector<fw::MenuItem> build(fw::App& app);
// An error text when the selection cannot be carried out.
std::optional<std::string> dispatch(fw::App& app, const std::string& id);

}  // namespace lumaro::menu
