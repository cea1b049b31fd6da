// One call as the page sends it, through everything that decodes it before a
// command's body runs: the call's envelope (name, arguments, raw body and
// headers), the argument readers, the brokered request record, a channel
// argument, a tool rectangle and a tool's answer. Decoding never crashes and
// refuses with ArgumentError alone; what it accepts keeps its meaning.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bridge/network_request.h"
#include "framework/arguments.h"
#include "framework/call_request.h"
#include "framework/channel.h"
#include "tools/tool_bounds.h"
#include "tools/tool_state.h"

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

template <typename Read>
void refused_only_as_argument_error(Read&& read) {
  try {
    read();
  } catch (const fw::ArgumentError& error) {
    check(std::string(error.what()).find("`") != std::string::npos);
  }
}

void decode_arguments(const fw::Invocation& invocation) {
  const fw::Arguments args(invocation.command, invocation.args);
  for (const char* key : {"id", "url", "key", "value", "action", "paused", "document", "channel"}) {
    refused_only_as_argument_error([&] { args.string(key); });
    refused_only_as_argument_error([&] { args.boolean(key); });
    refused_only_as_argument_error([&] { args.optional_string(key); });
  }
  refused_only_as_argument_error([&] {
    auto request = lumaro::read_network_request(invocation.command, args.value("request"));
    check(!request.body);
  });
  if (invocation.args.contains("channel")) fw::Channel::id_from(invocation.args["channel"]);
  if (invocation.args.contains("bounds")) {
    if (auto bounds = lumaro::bounds_from_json(invocation.args["bounds"]); bounds && lumaro::bounds_valid(*bounds)) {
      auto visible = lumaro::clamp_bounds(*bounds, 800, 600);
      if (visible) check(visible->x >= 0 && visible->x + visible->width <= 800 && visible->height > 0);
    }
  }
  if (invocation.args.contains("response")) {
    const auto& answer = invocation.args["response"];
    if (lumaro::valid_answer(answer)) lumaro::answer_text(answer);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::json request = nlohmann::json::parse(data, data + size, nullptr, false);
  if (request.is_discarded()) return 0;
  auto invocation = fw::invocation_from_request(request);
  if (!invocation) return 0;
  check(invocation->args.is_object());
  for (const auto& [name, value] : invocation->raw.headers) {
    for (char c : name) check(c < 'A' || c > 'Z');
  }
  decode_arguments(*invocation);
  return 0;
}
