#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "common/guarded.h"
#include "common/result.h"
#include "framework/scheme.h"
#include "tools/tool_state.h"

namespace lumaro {

inline constexpr std::size_t kMaxSurfaces = 8;
inline constexpr std::size_t kMaxPendingPerSurface = 64;
inline constexpr std::size_t kMaxPending = 256;
inline constexpr const char* kToolsUnavailable = "Tool surfaces are unavailable";
inline constexpr const char* kAppDataUnavailable = "App data is unavailable";

// The mounted tool surfaces (their documents and app data channels) and the
// app data requests waiting for the page's answer. One lock guards both; it
// is held only for map operations and for completing responders, which never
// block.
class ToolSurfaces {
 public:
  struct Document {
    std::string html;
    std::optional<std::string> channel;
  };

  // A request accepted and parked: the event to send to the page.
  struct Parked {
    std::string token;
    nlohmann::json event;
  };

  Result<std::string> insert(std::string html, std::optional<std::string> channel);
  Result<bool> contains(const std::string& label);
  void remove(const std::string& label);
  void clear();

  // The document of a surface; nothing when there is none or the registry is unavailable.
  std::optional<std::string> document(const std::string& label);

  // Parks a state request, or answers it at once as unavailable (nothing parked).
  std::optional<Parked> accept(const std::string& surface, const StateMessage& message, fw::SchemeResponder responder);
  void expire(const std::string& token);
  // Completes a parked request with the page's answer; an unknown token is no error.
  Result<bool> resolve(const std::string& surface, const std::string& token, const nlohmann::json& answer,
                       const std::string& text);

  std::size_t pending_count();

 private:
  struct Pending {
    std::string surface;
    std::string id;
    fw::SchemeResponder responder;
  };
  struct State {
    std::unordered_map<std::string, Document> documents;
    std::unordered_map<std::string, Pending> pending;
    std::uint64_t next_surface = 0;
    std::uint64_t next_token = 0;
  };

  static void answer_unavailable(Pending& pending);
  std::optional<std::string> refusal(State& state, const std::string& surface, const StateMessage& message);

  Guarded<State> state_;
};

}  // namespace lumaro
