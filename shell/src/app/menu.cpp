#include "app/menu.h"

namespace lumaro::menu {

std::vector<fw::MenuItem> build(fw::App&) { return {}; }

std::optional<std::string> dispatch(fw::App&, const std::string& id) { return "unknown menu item " + id; }

}  // namespace lumaro::menu
