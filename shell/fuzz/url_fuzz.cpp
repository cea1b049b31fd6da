// libFuzzer target for lumaro::url: parsing must never crash, and whatever it
// prints must parse again to the same text, with and without a base.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "url/whatwg_url.h"

namespace {

void check_round_trip(const lumaro::url::Url& url) {
  const std::string href = url.href();
  auto again = lumaro::url::parse(href);
  if (!again || again->href() != href) {
    std::fprintf(stderr, "href does not round-trip: %s -> %s\n", href.c_str(),
                 again ? again->href().c_str() : "(failure)");
    std::abort();
  }
  // Touch every accessor so that each is exercised under the sanitizers.
  (void)url.origin();
  (void)url.host();
  (void)url.search();
  (void)url.hash();
  (void)url.query_params();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto url = lumaro::url::parse(input)) check_round_trip(*url);

  static const auto base = lumaro::url::parse("https://user:pw@example.com:8080/a/b/c?q#f");
  if (auto url = lumaro::url::parse(input, &*base)) check_round_trip(*url);
  static const auto file_base = lumaro::url::parse("file:///C:/dir/file");
  if (auto url = lumaro::url::parse(input, &*file_base)) check_round_trip(*url);
  return 0;
}
