// A tool's app data request body: parsing never crashes, and an accepted
// message keeps its meaning when written out and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/tool_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  auto message = lumaro::parse_state_message(body);
  if (!message) return 0;
  lumaro::valid_json(message->request);
  nlohmann::json again = {{"channel", message->channel}, {"request", message->request}};
  auto reparsed = lumaro::parse_state_message(again.dump());
  if (!reparsed || reparsed->id != message->id || reparsed->channel != message->channel ||
      reparsed->request != message->request) {
    std::abort();
  }
  return 0;
}
