#pragma once

#include <set>
#include <string>

#include "framework/invocation.h"

namespace fw {

// Grants permission identifiers to the top-level document of one origin in
// one webview of one window. Anything it does not cover can call nothing.
struct Capability {
  std::string identifier;
  std::string window;
  std::string webview;
  std::string origin;
  std::set<std::string> permissions;

  bool covers(const Caller& caller) const;
  bool grants(const std::string& permission) const { return permissions.contains(permission); }
};

}  // namespace fw
