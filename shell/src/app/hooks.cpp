/*
 * Turns shell events into app events or state changes. A theme change broadcasts the dark flag,
 * destroying the main window clears the tool surfaces, a page that leaves cancels its brokered
 * requests, and each URL of a run event goes to the given receiver.
 */
#include "app/hooks.h"

#include <cstdio>

#include "app/configuration.h"
#include "bridge/platform_broker.h"
#include "tools/tool_surfaces.h"

namespace lumaro::hooks {

void window_event(fw::App& app, const fw::WindowEvent& event) {
  switch (event.kind) {
    case fw::WindowEvent::Kind::ThemeChanged:
      app.events().emit(kAppearanceChanged, {{"applicationDark", event.dark}});
      break;
    case fw::WindowEvent::Kind::Destroyed:
      if (event.window == kMainLabel) app.state().get<ToolSurfaces>().clear();
      break;
  }
}

void page_left(fw::App& app, const fw::PageRef& page) {
  cancel_page_requests(app.state().get<PlatformRequests>(), page);
}

void child_escape(fw::App& app, const std::string& label) {
  auto known = app.state().get<ToolSurfaces>().contains(label);
  // The lookup can fail as well as answer; Escape is forwarded to the main window only when it
  // succeeds and the label is a known tool surface, otherwise it is dropped.
  if (known && known.value()) app.events().emit_to(kMainLabel, kToolEscape, {{"id", label}});
}

void run_event(fw::App& app, const fw::RunEvent& event, const UrlReceiver& receive) {
  for (const auto& url : event.urls) {
    // A failing URL is only logged to stderr; the remaining URLs are still handed on.
    if (auto error = receive(app, url)) std::fprintf(stderr, "Unable to handle %s: %s\n", url.c_str(), error->c_str());
  }
}

}  // namespace lumaro::hooks
